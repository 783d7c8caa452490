/*
 * Loads font files and bakes glyphs on demand into one shared pixel buffer. Get looks a code point
 * up in its face's map and on a miss runs Bake, which renders the distance field, asks Place for a
 * free rectangle and copies the rows in. Place calls Grow, so the buffer gets taller as shelves
 * fill, while its width stays fixed. A dirty row range and a version counter record what changed.
 * Kerning and the line metrics use font data scaled to bake pixels by AddFace.
 */
#include "engine/render/gl/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng {

namespace {

// Covers printable ASCII, 95 code points, so a full pair table has 95 * 95 = 9025 entries.
constexpr int kKernFirst = 32, kKernLast = 126, kKernSpan = kKernLast - kKernFirst + 1;
constexpr unsigned char kOnEdge = 128;

}  // namespace

struct FontAtlas::Face {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    float scale = 1;
    float ascent = 0, descent = 0, lineGap = 0;
    // unordered_map keeps element addresses when it rehashes, so Get can hand out pointers.
    std::unordered_map<int, Glyph> glyphs;
    std::vector<float> asciiKerning;  // kKernSpan squared, bake pixels; NaN until looked up
    std::vector<int> asciiIndex;      // glyph index per ASCII code point
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// Doubles the height until it suffices: from an empty atlas, a request for 300 rows goes 128, 256,
// 512. Since the width never changes, resizing keeps existing rows where they are, and glyph
// rectangles already handed out still hold. All rows become dirty because a texture of the old
// height cannot take a partial update.
void FontAtlas::Grow(int minHeight) {
    int h = std::max(height_, 128);
    while (h < minHeight) h *= 2;
    if (h == height_) return;
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(h), 0);
    height_ = h;
    dirtyFirst_ = 0;
    dirtyEnd_ = height_;
}

// Hands out rectangles left to right with a one-pixel gap, so that filtering does not mix
// neighbours. In a 1024-wide atlas, a 30-pixel glyph at shelfX_ 993 still fits, as 993 + 30 + 1 is
// not above 1024; at 994 it opens a new shelf below the tallest glyph of the old one.
void FontAtlas::Place(int w, int h, int& x, int& y) {
    // Shelf packing: glyphs of one size are alike, so little space is lost.
    if (shelfX_ + w + 1 > width_) {
        shelfX_ = 1;
        shelfY_ += shelfH_ + 1;
        shelfH_ = 0;
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    Grow(shelfY_ + shelfH_ + 1);
}

int FontAtlas::AddFace(const std::string& path, std::string* error) {
    // The face lives on the heap because stb_truetype keeps a pointer into the ttf bytes; they
    // must outlive info and not move when faces_ grows.
    auto face = std::make_unique<Face>();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open font " + path;
        return -1;
    }
    face->ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (face->ttf.size() < 12 ||
        !stbtt_InitFont(&face->info, face->ttf.data(), stbtt_GetFontOffsetForIndex(face->ttf.data(), 0))) {
        if (error) *error = "not a TrueType font: " + path;
        return -1;
    }
    face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &gap);
    face->ascent = static_cast<float>(ascent) * face->scale;
    face->descent = static_cast<float>(descent) * face->scale;
    face->lineGap = static_cast<float>(gap) * face->scale;
    face->asciiKerning.assign(static_cast<size_t>(kKernSpan * kKernSpan), std::nanf(""));
    for (int c = kKernFirst; c <= kKernLast; ++c) face->asciiIndex.push_back(stbtt_FindGlyphIndex(&face->info, c));
    faces_.push_back(std::move(face));
    return static_cast<int>(faces_.size()) - 1;
}

Glyph FontAtlas::Bake(Face& face, int index) {
    Glyph g;
    g.glyphIndex = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * face.scale;
    // The value falls by 128 / 5 = 25.6 per pixel outward from the edge, so it reaches 0 just
    // where the padding ends.
    const float distScale = static_cast<float>(kOnEdge) / static_cast<float>(kSdfPadding);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face.info, face.scale, index, kSdfPadding, kOnEdge, distScale, &w, &h, &xoff, &yoff);
    if (sdf && w > 0 && h > 0) {
        int x = 0, y = 0;
        // Place may reallocate pixels_, so the destination address is worked out only after it
        // returns.
        Place(w, h, x, y);
        for (int row = 0; row < h; ++row)
            std::memcpy(&pixels_[static_cast<size_t>(y + row) * static_cast<size_t>(width_) + static_cast<size_t>(x)],
                        sdf + static_cast<size_t>(row) * static_cast<size_t>(w), static_cast<size_t>(w));
        if (dirtyEnd_ <= dirtyFirst_) {
            dirtyFirst_ = y;
            dirtyEnd_ = y + h;
        } else {
            // One range covers all changes: rows 1 to 40 and 42 to 80 merge into 1 to 80. After a
            // Grow it already spans the whole atlas and stays so.
            dirtyFirst_ = std::min(dirtyFirst_, y);
            dirtyEnd_ = std::max(dirtyEnd_, y + h);
        }
        // Bitmap rows run down from yoff; our quads run up from the baseline.
        g.x0 = static_cast<float>(xoff);
        g.x1 = static_cast<float>(xoff + w);
        // For yoff = -30 and h = 35 the quad runs from y0 = -5 to y1 = 30.
        g.y1 = static_cast<float>(-yoff);
        g.y0 = static_cast<float>(-(yoff + h));
        g.u0 = static_cast<float>(x);
        g.u1 = static_cast<float>(x + w);
        g.v0 = static_cast<float>(y);
        g.v1 = static_cast<float>(y + h);
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    // Counts glyphs without ink too, although these leave the dirty rows untouched.
    ++version_;
    return g;
}

const Glyph* FontAtlas::Get(int face, int codepoint) {
    if (face < 0 || face >= FaceCount()) return nullptr;
    Face& f = *faces_[static_cast<size_t>(face)];
    auto it = f.glyphs.find(codepoint);
    if (it != f.glyphs.end()) return &it->second;
    int index = stbtt_FindGlyphIndex(&f.info, codepoint);
    // Index 0 is the font's missing-glyph shape. Excluding '?' ends the recursion: a font without
    // '?' bakes that shape for it, and other missing code points copy the result without baking
    // again.
    if (index == 0 && codepoint != '?') {
        // Missing from the font: share the '?' glyph under this code point too.
        const Glyph* q = Get(face, '?');
        return &f.glyphs.emplace(codepoint, q ? *q : Glyph{}).first->second;
    }
    return &f.glyphs.emplace(codepoint, Bake(f, index)).first->second;
}

// Pairs outside printable ASCII get 0. Others are looked up in the font once and then kept, even
// though the method is const, because the table sits behind the face pointer. For 'A' (65) and 'V'
// (86) the slot is 33 * 95 + 54 = 3189.
float FontAtlas::Kerning(int face, int left, int right) const {
    if (face < 0 || face >= FaceCount()) return 0;
    if (left < kKernFirst || left > kKernLast || right < kKernFirst || right > kKernLast) return 0;
    Face& f = *faces_[static_cast<size_t>(face)];
    float& k = f.asciiKerning[static_cast<size_t>((left - kKernFirst) * kKernSpan + (right - kKernFirst))];
    if (std::isnan(k)) {
        int a = f.asciiIndex[static_cast<size_t>(left - kKernFirst)], b = f.asciiIndex[static_cast<size_t>(right - kKernFirst)];
        k = static_cast<float>(stbtt_GetGlyphKernAdvance(&f.info, a, b)) * f.scale;
    }
    return k;
}

float FontAtlas::Ascent(int face) const { return face >= 0 && face < FaceCount() ? faces_[static_cast<size_t>(face)]->ascent : 0; }
float FontAtlas::Descent(int face) const { return face >= 0 && face < FaceCount() ? faces_[static_cast<size_t>(face)]->descent : 0; }
float FontAtlas::LineHeight(int face) const {
    if (face < 0 || face >= FaceCount()) return 0;
    const Face& f = *faces_[static_cast<size_t>(face)];
    // Descent is negative, so subtracting it adds the depth below the baseline: 30 - (-8) + 2 =
    // 40.
    return f.ascent - f.descent + f.lineGap;
}

}  // namespace eng
