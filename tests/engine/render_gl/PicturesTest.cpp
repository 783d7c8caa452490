#include "engine/render/gl/ProceduralPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/gl/GlTextureCache.h"
#include "engine/render/Painter.h"
#include "tests/support/TempPath.h"

namespace eng {
namespace {

int Alpha(const Image& img, int x, int y) { return img.Pixel(x, y)[3]; }

TEST(ProceduralPicturesTest, NamesMatchWholeWordsSoLongerNamesDoNotMisfire) {
    struct Case {
        const char* name;
        const char* sameAs;     // draws the same picture as this keyword ("" for no icon)
        const char* differsFrom;
    };
    const Case cases[] = {
        {"pictures/Star.png", "star", "heart"},
        {"@bigheart", "heart", "star"},
        {"ClockIcon", "clock", "heart"},
        {"stars", "star", "check"},
        {"@burger", "", ""},  // the game's own picture, not the renderer's
        {"joystick_base", "joystick", "check"},  // no "tick" in it
        {"alarm_clock", "clock", "lock"},
        {"steak", "", ""},                        // no "tea"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img, same, other;
        bool found = ProceduralPictures::Icon(c.name, img);
        if (std::string(c.sameAs).empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        ASSERT_TRUE(ProceduralPictures::Icon(c.sameAs, same));
        ASSERT_TRUE(ProceduralPictures::Icon(c.differsFrom, other));
        EXPECT_EQ(img.rgba, same.rgba);
        EXPECT_NE(img.rgba, other.rgba);
    }
}

TEST(ProceduralPicturesTest, IconsAreShapesOnClearGround) {
    for (const char* name : {"star", "heart", "check", "cross", "lock", "arrow", "hand", "smile", "angry", "bubble",
                             "person", "clock", "knob"}) {
        SCOPED_TRACE(name);
        Image img;
        ASSERT_TRUE(ProceduralPictures::Icon(name, img));
        ASSERT_EQ(img.width, 128);
        EXPECT_EQ(Alpha(img, 0, 0), 0);
        EXPECT_EQ(Alpha(img, 127, 127), 0);
        int opaque = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) opaque += Alpha(img, x, y) > 200;
        EXPECT_GT(opaque, 128 * 128 / 6) << "an icon should fill a good part of its square";
    }
}

// Mean colour difference across the line between column (or row) k and k + 1, averaged
// along the line; the seam is the line between the last column and the first of the next copy.
void SeamAndWorstInside(const Image& img, bool vertical, double& seam, double& worstInside) {
    auto diff = [&](int x0, int y0, int x1, int y1) {
        const std::uint8_t* a = img.Pixel(x0, y0);
        const std::uint8_t* b = img.Pixel(x1, y1);
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    };
    const int n = img.width;
    auto across = [&](int k, int next) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += vertical ? diff(i, k, i, next) : diff(k, i, next, i);
        return sum / n;
    };
    worstInside = 0;
    for (int k = 0; k + 1 < n; ++k) worstInside = std::max(worstInside, across(k, k + 1));
    seam = across(n - 1, 0);
}

TEST(ProceduralPicturesTest, PatternsTileWithoutAVisibleSeam) {
    for (const char* name : {"@wood", "@tiles", "@checker", "@brick", "@grass", "@carpet", "@marble", "@stripes", "@dots",
                             "@plaster"}) {
        SCOPED_TRACE(name);
        Image img;
        ASSERT_TRUE(ProceduralPictures::Pattern(name, img));
        ASSERT_EQ(img.width, img.height);
        for (bool vertical : {false, true}) {
            double seam = 0, worst = 0;
            SeamAndWorstInside(img, vertical, seam, worst);
            // Tile edges and plank joints may fall on the seam, as they do inside; a pattern
            // that does not repeat shows a cliff there like no line inside it.
            EXPECT_LE(seam, worst * 1.05 + 2.0) << (vertical ? "vertical" : "horizontal");
        }
    }
    Image none;
    EXPECT_FALSE(ProceduralPictures::Pattern("@burger", none));
}

TEST(PainterTest, ShapesAreAntialiasedAndGrowMakesOutlines) {
    Image img(40, 40);
    Painter p(img);
    p.Circle({20, 20}, 10, {1, 0, 0, 1});
    EXPECT_EQ(img.Pixel(20, 20)[3], 255);
    EXPECT_EQ(img.Pixel(20, 20)[0], 255);
    EXPECT_EQ(img.Pixel(2, 2)[3], 0);
    int partial = 0;
    for (int x = 0; x < 40; ++x) {
        int a = img.Pixel(x, 20)[3];
        partial += a > 0 && a < 255;
    }
    EXPECT_GE(partial, 2) << "edges blend";

    Image grown(40, 40);
    Painter g(grown);
    g.grow = 4;
    g.silhouette = true;
    g.silhouetteColor = {0, 0, 0, 1};
    g.Circle({20, 20}, 10, {1, 0, 0, 1});
    EXPECT_EQ(grown.Pixel(20 + 12, 20)[3], 255) << "4 px beyond the circle's edge is inside the silhouette";
    EXPECT_EQ(grown.Pixel(20 + 12, 20)[0], 0);
    EXPECT_EQ(img.Pixel(20 + 12, 20)[3], 0);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Picture names come from scene files; a name that climbs out of the assets folder must not be
// read even when the file it names exists.
TEST(GlTextureCacheTest, PicturesLoadOnlyFromInsideTheAssetsFolder) {
    std::string root = testing_support::TempPath("pictures_root");
    std::string assets = root + "/assets";
    ASSERT_EQ(std::system(("mkdir -p '" + assets + "/sub'").c_str()), 0);
    Image dot(2, 2);
    ASSERT_TRUE(dot.SavePng(assets + "/sub/dot.png"));
    ASSERT_TRUE(dot.SavePng(root + "/outside.png"));
    GlTextureCache cache(assets);
    Image out;
    EXPECT_TRUE(cache.LoadAsset("sub/dot.png", out));
    for (const char* bad : {"../outside.png", "sub/../../outside.png", "/etc/hostname", ""})
        EXPECT_FALSE(cache.LoadAsset(bad, out)) << bad;
}

}  // namespace
}  // namespace eng
