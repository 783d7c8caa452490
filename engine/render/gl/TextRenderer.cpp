/*
 * Turns UTF-8 text into textured quads backed by a glyph atlas. A string is decoded to code
 * points, split into lines measured in bake pixels (the size glyphs have in the atlas), then
 * scaled to the requested line height and placed around the origin. Without a loaded face,
 * measuring and layout return 0. Layout can add glyphs to the atlas, so AtlasTexture has to run
 * after it and before drawing, to bring the GL copy up to date.
 */
#include "engine/render/gl/TextRenderer.h"

#include <algorithm>
#include <fstream>

#include "engine/render/gl/GlApi.h"

namespace eng {

namespace {

const char* const kSystemFonts = "/usr/share/fonts/truetype/dejavu/";

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace

std::vector<int> DecodeUtf8(const std::string& text) {
    std::vector<int> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int cp = 0xFFFD, extra = 0;
        if (c < 0x80) { cp = c; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // One U+FFFD stands for the whole unfinished tail. The check also keeps the loop below
        // from reading past the end of the text.
        if (i + static_cast<size_t>(extra) >= text.size()) {  // cut off inside a sequence
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        // Each continuation byte adds its low six bits: C3 A9 starts with cp = 3, and (3 << 6) |
        // 0x29 gives 0xE9, "é".
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (d & 0x3F);
        }
        // Skips the lead byte alone, so the byte that broke the sequence is tried again as the
        // start of a character.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

TextRenderer::~TextRenderer() = default;

bool TextRenderer::LoadFonts(const std::string& assetsRoot, std::string* error) {
    auto pick = [&](const std::string& file) {
        std::string system = kSystemFonts + file;
        if (FileExists(system)) return system;
        return assetsRoot + "/fonts/" + file;
    };
    std::string why;
    // Faces are numbered in the order they are added and FaceIndex casts the enum straight to that
    // number, so regular has to be added before bold.
    int regular = atlas_.AddFace(pick("DejaVuSans.ttf"), &why);
    if (regular < 0) {
        if (error) *error = "no font for text: " + why + " (install fonts-dejavu-core)";
        return false;
    }
    // A missing bold face only costs emphasis.
    if (atlas_.AddFace(pick("DejaVuSans-Bold.ttf"), nullptr) < 0) atlas_.AddFace(pick("DejaVuSans.ttf"), nullptr);
    return true;
}

int TextRenderer::FaceIndex(FontFace face) const {
    // A face that was not loaded falls back to index 0, the regular one.
    int i = static_cast<int>(face);
    return i < atlas_.FaceCount() ? i : 0;
}

// `next` is the following code point for kerning; 0 means there is none. A glyph the atlas cannot
// supply adds no advance.
float TextRenderer::Advance(int face, int cp, int next) {
    const Glyph* g = atlas_.Get(face, cp);
    float a = g ? g->advance : 0;
    if (next > 0) a += atlas_.Kerning(face, cp, next);
    return a;
}

// Fills `codepoints_` and returns lines as index ranges into it, so the ranges hold until the next
// decode. A `maxWidthBake` of 0 turns wrapping off and leaves the breaks at '\n'.
void TextRenderer::DecodeAndWrap(const std::string& utf8, float maxWidthBake, int face, std::vector<Line>& lines) {
    codepoints_ = DecodeUtf8(utf8);
    lines.clear();
    const size_t n = codepoints_.size();
    size_t start = 0;
    // Runs for start == n too, so empty text yields one empty line and "a\n" yields two.
    while (start <= n) {
        size_t end = start;
        float width = 0;
        size_t lastSpace = std::string::npos;
        float widthAtSpace = 0;
        bool wrapped = false;
        while (end < n && codepoints_[end] != '\n') {
            int next = end + 1 < n ? codepoints_[end + 1] : 0;
            float a = Advance(face, codepoints_[end], next);
            // Breaks at the last space seen on this line. With glyphs 10 wide and a limit of 40,
            // "ab cd" reaches 50 at 'd', so the line ends as "ab" with width 20 and the next
            // starts at 'c'. A word with no space before it on the line runs over the limit, and a
            // space itself never forces a break.
            if (maxWidthBake > 0 && width + a > maxWidthBake && codepoints_[end] != ' ' && lastSpace != std::string::npos) {
                lines.push_back({start, lastSpace, widthAtSpace});
                start = lastSpace + 1;
                wrapped = true;
                break;
            }
            if (codepoints_[end] == ' ') {
                lastSpace = end;
                widthAtSpace = width;
            }
            width += a;
            ++end;
        }
        if (wrapped) continue;
        lines.push_back({start, end, width});
        if (end >= n) break;
        start = end + 1;  // past the '\n'
    }
}

float TextRenderer::MeasureWidth(const std::string& utf8, float lineHeight, FontFace faceKind) {
    if (!HasFont()) return 0;
    int face = FaceIndex(faceKind);
    std::vector<Line> lines;
    DecodeAndWrap(utf8, 0, face, lines);
    float widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    return widest * lineHeight / atlas_.LineHeight(face);
}

int TextRenderer::Layout(const std::string& utf8, float lineHeight, TextAlignment alignment, float maxWidth,
                         FontFace faceKind, std::vector<TextQuad>& out) {
    if (!HasFont() || utf8.empty() || lineHeight <= 0) return 0;
    int face = FaceIndex(faceKind);
    const float bakeLine = atlas_.LineHeight(face);
    const float scale = lineHeight / bakeLine;
    std::vector<Line> lines;
    // The limit is converted to bake pixels, because lines are measured unscaled: a line height of
    // 24 on a bake line of 48 turns a maxWidth of 100 into 200.
    DecodeAndWrap(utf8, maxWidth > 0 ? maxWidth / scale : 0, face, lines);

    // Baselines: the block of lines is centred on y = 0, each line's box from descent to ascent.
    const float ascent = atlas_.Ascent(face), descent = atlas_.Descent(face);
    // There is at least one line, so size() - 1 cannot wrap around. With ascent 40, descent -10
    // and a bake line of 50, two lines make a block 100 high; the baselines fall at 10 and -40,
    // and the block spans 50 to -50.
    const float blockHeight = bakeLine * static_cast<float>(lines.size() - 1) + (ascent - descent);
    float baseline = blockHeight * 0.5f - ascent;
    // Glyphs may be baked while laying out, growing the atlas: take its size afterwards.
    std::vector<TextQuad> local;
    for (const Line& line : lines) {
        float x = alignment == TextAlignment::Left ? 0 : (alignment == TextAlignment::Center ? -line.width * 0.5f : -line.width);
        for (size_t i = line.first; i < line.last; ++i) {
            int cp = codepoints_[i];
            const Glyph* g = atlas_.Get(face, cp);
            if (!g) continue;
            // Glyphs without an image, such as a space, get no quad but still move x forward.
            if (g->u1 > g->u0) {
                // v1 and v0 are swapped because y grows upwards here while atlas rows grow
                // downwards. The texture coordinates stay in texels until the loop below divides
                // them by the atlas size.
                local.push_back({(x + g->x0) * scale, (baseline + g->y0) * scale, (x + g->x1) * scale,
                                 (baseline + g->y1) * scale, g->u0, g->v1, g->u1, g->v0});
            }
            int next = i + 1 < line.last ? codepoints_[i + 1] : 0;
            x += g->advance + (next ? atlas_.Kerning(face, cp, next) : 0.0f);
        }
        baseline -= bakeLine;
    }
    const float iw = 1.0f / static_cast<float>(atlas_.Width()), ih = 1.0f / static_cast<float>(atlas_.Height());
    for (TextQuad q : local) {
        q.u0 *= iw;
        q.u1 *= iw;
        q.v0 *= ih;
        q.v1 *= ih;
        out.push_back(q);
    }
    return static_cast<int>(lines.size());
}

float TextRenderer::OutlineWidth(float pixels, float lineHeightPixels, FontFace faceKind) const {
    if (!HasFont() || lineHeightPixels <= 0) return 0;
    // Screen pixels to bake pixels, then to distance-field value units.
    float bakePerScreen = atlas_.LineHeight(FaceIndex(faceKind)) / lineHeightPixels;
    // The divisor treats the field's value range as covering the padding on both sides of the
    // glyph edge. If the padding were 8, 2 pixels at a line height of 24 on a bake line of 48
    // would be 4 bake pixels, or 4 / 16 = 0.25.
    return pixels * bakePerScreen / (2.0f * static_cast<float>(FontAtlas::kSdfPadding));
}

unsigned int TextRenderer::AtlasTexture() {
    if (!texture_) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Does nothing while the GL copy matches the atlas version. The texture is therefore not
    // necessarily bound on return.
    if (uploadedVersion_ != atlas_.Version() && atlas_.Height() > 0) {
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Rows are tightly packed single bytes, so GL's default 4-byte row alignment would misread
        // widths that are not a multiple of 4. The default is put back after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A changed height needs new texture storage and a full upload. Otherwise the dirty rows
        // suffice: rows 10 to 13 at width 512 start at byte 5120.
        if (uploadedHeight_ != atlas_.Height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.Width(), atlas_.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         atlas_.Pixels().data());
            uploadedHeight_ = atlas_.Height();
        } else if (atlas_.DirtyEndRow() > atlas_.DirtyFirstRow()) {
            int first = atlas_.DirtyFirstRow(), rows = atlas_.DirtyEndRow() - first;
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, atlas_.Width(), rows, GL_RED, GL_UNSIGNED_BYTE,
                            atlas_.Pixels().data() + static_cast<size_t>(first) * static_cast<size_t>(atlas_.Width()));
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        atlas_.ClearDirty();
        uploadedVersion_ = atlas_.Version();
    }
    return texture_;
}

void TextRenderer::ReleaseGl() {
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    // Resetting both values makes the next AtlasTexture call allocate storage and upload
    // everything; with the old height kept, it would try to update part of a texture that has no
    // storage.
    uploadedVersion_ = -1;
    uploadedHeight_ = 0;
}

}  // namespace eng
