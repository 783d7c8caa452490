/*
 * Checks text from bytes to quads: UTF-8 decoding, glyph baking in the font atlas, and the
 * measuring and layout built on them. Layout returns the number of lines and fills a list with one
 * quad per inked glyph, placed around an origin with y growing upward. Most checks therefore
 * compare the extent of those quads with measured widths, with some slack for the distance-field
 * margin around the ink. Tests that need fonts skip when these cannot be loaded.
 */
#include "engine/render/gl/TextRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace eng {
namespace {

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!text_.LoadFonts(RESTAURANT_SOURCE_DIR "/assets", &error)) GTEST_SKIP() << error;
    }

    struct Box {
        // Starts inside out, so the first quad replaces all four sides; an empty list leaves x0
        // greater than x1.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    };
    static Box Extent(const std::vector<TextQuad>& quads) {
        Box b;
        for (const TextQuad& q : quads) {
            b.x0 = std::min(b.x0, q.x0);
            b.y0 = std::min(b.y0, q.y0);
            b.x1 = std::max(b.x1, q.x1);
            b.y1 = std::max(b.y1, q.y1);
        }
        return b;
    }

    TextRenderer text_;
};

TEST_F(TextRendererTest, AlignmentPutsTheLineAgainstItsOrigin) {
    const float width = text_.MeasureWidth("Score 120", 20);
    ASSERT_GT(width, 40);
    struct Case {
        TextAlignment alignment;
        float left;  // where the line's advance box starts
    };
    const Case cases[] = {{TextAlignment::Left, 0}, {TextAlignment::Center, -width / 2}, {TextAlignment::Right, -width}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        std::vector<TextQuad> quads;
        EXPECT_EQ(text_.Layout("Score 120", 20, c.alignment, 0, FontFace::Regular, quads), 1);
        // Nine characters, eight quads.
        EXPECT_EQ(quads.size(), 8u);  // the space has no ink
        Box b = Extent(quads);
        // Ink sits inside the advance box give or take the distance-field margin.
        const float margin = 20.0f / FontAtlas::kBakeSize * FontAtlas::kSdfPadding * 1.3f;
        EXPECT_NEAR(b.x0, c.left, margin);
        EXPECT_NEAR(b.x1, c.left + width, margin);
        // One line, centred vertically on the origin.
        EXPECT_LT(b.y0, 0);
        EXPECT_GT(b.y1, 0);
        // The margin counts twice because the distance field reaches past the ink both above and
        // below.
        EXPECT_LT(b.y1 - b.y0, 20 + 2 * margin);
    }
}

TEST_F(TextRendererTest, SizeScalesLinearlyAndKerningTightensPairs) {
    // Doubling the size must double the width, so advances may not be rounded to whole pixels at
    // each size.
    EXPECT_NEAR(text_.MeasureWidth("Hello", 40), 2 * text_.MeasureWidth("Hello", 20), 0.01f);
    // DejaVu kerns "AV": the pair is narrower than its letters apart.
    EXPECT_LT(text_.MeasureWidth("AV", 30), text_.MeasureWidth("A", 30) + text_.MeasureWidth("V", 30) - 0.5f);
}

TEST_F(TextRendererTest, LineBreaksAndWrappingStackLinesDownward) {
    std::vector<TextQuad> two;
    EXPECT_EQ(text_.Layout("top\nbottom", 10, TextAlignment::Left, 0, FontFace::Regular, two), 2);
    // Three quads for "top" and six for "bottom"; the line break makes none, so index 3 is the
    // first letter of the second line.
    ASSERT_EQ(two.size(), 9u);
    EXPECT_GT(two[0].y0, two[3].y1 - 2) << "the second line must sit below the first";
    Box both = Extent(two);
    // For a block centred on the origin, bottom and top cancel out. The slack of 4 allows for
    // letters that reach unequally far up and down.
    EXPECT_NEAR(both.y0 + both.y1, 0, 4) << "the block is centred on the origin";

    const std::string hint = "Serve customers to earn money and unlock new rooms";
    std::vector<TextQuad> wrapped;
    const float maxWidth = 120;
    int lines = text_.Layout(hint, 16, TextAlignment::Center, maxWidth, FontFace::Bold, wrapped);
    EXPECT_GE(lines, 3);
    Box b = Extent(wrapped);
    // Centred lines of at most 120 run from -60 to 60; the extra 3 leaves room for the
    // distance-field margin.
    EXPECT_GE(b.x0, -maxWidth / 2 - 3);
    EXPECT_LE(b.x1, maxWidth / 2 + 3);
    std::vector<TextQuad> single;
    // A maximum width of 0 turns wrapping off, so the same text stays on one line.
    EXPECT_EQ(text_.Layout(hint, 16, TextAlignment::Center, 0, FontFace::Bold, single), 1);
    EXPECT_EQ(single.size(), wrapped.size()) << "wrapping drops only the spaces it breaks at";
}

TEST_F(TextRendererTest, UnknownCodePointsShowAsQuestionMarksAndEmptyTextAsNothing) {
    std::vector<TextQuad> quads;
    EXPECT_EQ(text_.Layout("", 20, TextAlignment::Center, 0, FontFace::Regular, quads), 0);
    EXPECT_TRUE(quads.empty());
    // The three bytes form one code point, so the width is that of one question mark, not three.
    EXPECT_FLOAT_EQ(text_.MeasureWidth("\xe4\xb8\x80", 20), text_.MeasureWidth("?", 20));  // U+4E00
    EXPECT_GT(text_.MeasureWidth("5 \xe2\x82\xac", 20), text_.MeasureWidth("5 ", 20));  // the euro sign has a glyph
}

TEST(DecodeUtf8Test, DecodesAndReplacesMalformedBytes) {
    struct Case {
        const char* text;
        std::vector<int> codepoints;
    };
    // The euro sign works out as 0x2000 + 0x80 + 0x2C = 0x20AC. A cut-off sequence gives one
    // 0xFFFD for all its bytes, while a bad continuation uses up only the lead byte, so the '('
    // survives. Some literals are split because a hex escape would otherwise take in the letter
    // after it.
    const Case cases[] = {
        {"a\xe2\x82\xac" "b", {'a', 0x20AC, 'b'}},
        {"\xc3\xa9", {0xE9}},
        {"\xf0\x9f\x8d\x94", {0x1F354}},
        {"x\xe2\x82", {'x', 0xFFFD}},          // cut off
        {"\xe2(b", {0xFFFD, '(', 'b'}},        // bad continuation
        {"\xff" "a", {0xFFFD, 'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeUtf8(c.text), c.codepoints);
    }
}

TEST(FontAtlasTest, GlyphsAreBakedOnceOnFirstUse) {
    FontAtlas atlas;
    std::string error;
    // A font that cannot be opened gives -1 instead of a face index, and the error names the path.
    EXPECT_EQ(atlas.AddFace("/nonexistent/font.ttf", &error), -1);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    int face = atlas.AddFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &error);
    if (face < 0) GTEST_SKIP() << error;
    const int before = atlas.Version();
    const Glyph* a = atlas.Get(face, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->u1, a->u0);
    // The version rises when a glyph is baked and stays put on a repeated lookup, so it tells
    // whether the atlas pixels have changed.
    EXPECT_GT(atlas.Version(), before);
    const int after = atlas.Version();
    // The same pointer must come back, not just an equal glyph.
    EXPECT_EQ(atlas.Get(face, 'A'), a);
    EXPECT_EQ(atlas.Version(), after);
    // A face index that was never handed out yields nullptr.
    EXPECT_EQ(atlas.Get(face + 5, 'A'), nullptr);
    // The glyph's distance field crosses the edge value: some texels inside, some outside.
    int inside = 0, outside = 0;
    // The glyph's u and v values are texel positions, not fractions, so they index the pixels
    // directly.
    for (int y = static_cast<int>(a->v0); y < static_cast<int>(a->v1); ++y)
        for (int x = static_cast<int>(a->u0); x < static_cast<int>(a->u1); ++x)
            (atlas.Pixels()[static_cast<size_t>(y * atlas.Width() + x)] > 128 ? inside : outside)++;
    // Needing both counts rules out a blank patch as well as a solid one.
    EXPECT_GT(inside, 20);
    EXPECT_GT(outside, 20);
}

}  // namespace
}  // namespace eng
