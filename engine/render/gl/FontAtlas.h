#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

/// One glyph in the atlas. Offsets are bake pixels from the pen position on the baseline,
/// y up. u0..v1 is the glyph's rectangle in atlas pixels (v0 its top row, which comes first in
/// the atlas); glyphs without ink (space) have an empty one.
struct Glyph {
    float advance = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int glyphIndex = 0;
};

/// TrueType faces baked into one single-channel signed-distance atlas (stb_truetype), so text
/// stays sharp at any size and can be outlined. Value 0.5 is the glyph's edge, higher is
/// inside; one bake pixel of distance is `1 / (2 * kSdfPadding)` of the value range.
/// CPU only: uploading the pixels is the caller's job.
class FontAtlas {
public:
    /// Em height, in pixels, the glyphs are baked at.
    static constexpr float kBakeSize = 40.0f;
    /// Pixels of distance field around each glyph.
    static constexpr int kSdfPadding = 5;

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Reads a TrueType file. Returns the face index, or -1 with `error` set when the file
    /// cannot be read or is not a font. Glyphs are baked on first use.
    int AddFace(const std::string& path, std::string* error = nullptr);
    int FaceCount() const { return static_cast<int>(faces_.size()); }

    /// The glyph for a code point, baked now if it is new; the face's '?' for one it lacks.
    /// nullptr for a bad face index. The pointer stays valid as long as the atlas.
    const Glyph* Get(int face, int codepoint);
    /// Extra advance between two code points, bake pixels (usually negative or zero).
    float Kerning(int face, int left, int right) const;
    float Ascent(int face) const;
    float Descent(int face) const;  ///< negative: below the baseline
    float LineHeight(int face) const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    /// Increases each time glyphs are added, so an uploaded copy knows it is stale.
    int Version() const { return version_; }
    /// Rows changed since the last ClearDirty (first inclusive, last exclusive; empty if none).
    int DirtyFirstRow() const { return dirtyFirst_; }
    int DirtyEndRow() const { return dirtyEnd_; }
    void ClearDirty() { dirtyFirst_ = dirtyEnd_ = 0; }

private:
    struct Face;
    Glyph Bake(Face& face, int codepoint);
    void Place(int glyphW, int glyphH, int& x, int& y);
    void Grow(int minHeight);

    std::vector<std::unique_ptr<Face>> faces_;
    std::vector<std::uint8_t> pixels_;
    int width_ = 1024;
    int height_ = 0;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    int version_ = 0;
    int dirtyFirst_ = 0, dirtyEnd_ = 0;
};

}  // namespace eng
