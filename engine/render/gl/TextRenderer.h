#pragma once
#include <string>
#include <vector>

#include "engine/render/TextAlignment.h"
#include "engine/render/draw/DrawList.h"
#include "engine/render/gl/FontAtlas.h"

namespace eng {

/// Fonts and text layout for the HUD and for world labels: DejaVu Sans (regular and bold)
/// in one distance-field atlas, UTF-8 text, kerning, '\n' line breaks, optional wrapping at
/// spaces, left / centre / right alignment. Layout is CPU work; the atlas texture is GL.
class TextRenderer {
public:
    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    /// Loads the regular and bold faces: the system's DejaVu fonts first, else
    /// `assetsRoot`/fonts/DejaVuSans.ttf (and -Bold). Bold falls back to regular. False, with
    /// `error` set, when no regular face can be read.
    bool LoadFonts(const std::string& assetsRoot, std::string* error = nullptr);
    bool HasFont() const { return atlas_.FaceCount() > 0; }

    /// Width of the widest line at that line height (same units as the line height).
    float MeasureWidth(const std::string& utf8, float lineHeight, FontFace face = FontFace::Regular);
    /// Lays the text out around the origin: horizontally the origin is the left end, the
    /// centre or the right end of each line (by `alignment`), vertically the middle of the
    /// whole block. Lines longer than `maxWidth` (> 0) break at spaces. Appends to `out` and
    /// returns the number of lines.
    int Layout(const std::string& utf8, float lineHeight, TextAlignment alignment, float maxWidth, FontFace face,
               std::vector<TextQuad>& out);

    /// Distance-field units per pixel of outline at a given on-screen line height in pixels:
    /// what the text shader needs for an outline of `pixels` width.
    float OutlineWidth(float pixels, float lineHeightPixels, FontFace face = FontFace::Regular) const;

    FontAtlas& Atlas() { return atlas_; }
    /// Uploads new glyphs (needs a current GL context) and returns the GL texture of the atlas.
    unsigned int AtlasTexture();
    /// Frees the GL texture (the context must still be current).
    void ReleaseGl();

private:
    struct Line {
        size_t first, last;  // code point range [first, last)
        float width;         // bake pixels
    };
    int FaceIndex(FontFace face) const;
    void DecodeAndWrap(const std::string& utf8, float maxWidthBake, int face, std::vector<Line>& lines);
    float Advance(int face, int cp, int next);

    FontAtlas atlas_;
    std::vector<int> codepoints_;  // scratch of the last decode
    unsigned int texture_ = 0;
    int uploadedVersion_ = -1;
    int uploadedHeight_ = 0;
};

/// Code points of a UTF-8 string; malformed bytes become U+FFFD.
std::vector<int> DecodeUtf8(const std::string& text);

}  // namespace eng
