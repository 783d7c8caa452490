#include "presentation/GamePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PictureLibrary.h"

namespace {

int Alpha(const eng::Image& img, int x, int y) { return img.Pixel(x, y)[3]; }

// Each of the game's pictures is an outlined shape on clear ground, its own (no two alike), and
// the same each time it is drawn.
TEST(GamePictures, EachIsItsOwnShapeOnClearGroundDrawnTheSameEveryTime) {
    eng::PictureLibrary library;
    game::AddGamePictures(library);
    std::vector<std::string> names = game::GamePictureNames();
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(library.Names(), sorted) << "every name it reports, and no other";

    std::map<std::vector<std::uint8_t>, std::string> seen;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        eng::Image img, again;
        ASSERT_TRUE(library.Make(name, img));
        ASSERT_EQ(img.width, 128);
        ASSERT_EQ(img.height, 128);
        EXPECT_EQ(Alpha(img, 0, 0), 0);
        EXPECT_EQ(Alpha(img, 127, 127), 0);
        int opaque = 0, dark = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                opaque += Alpha(img, x, y) > 200;
                const std::uint8_t* p = img.Pixel(x, y);
                dark += p[3] > 200 && p[0] < 60 && p[1] < 50 && p[2] < 50;
            }
        EXPECT_GT(opaque, 128 * 128 / 6) << "a picture should fill a good part of its square";
        EXPECT_GT(dark, 128 * 2) << "an outline around the shape";
        auto [it, fresh] = seen.emplace(img.rgba, name);
        EXPECT_TRUE(fresh) << "draws the same as " << it->second;
        ASSERT_TRUE(library.Make(name, again));
        EXPECT_TRUE(again.rgba == img.rgba);
    }
    eng::Image none;
    EXPECT_FALSE(library.Make("@cheeseburger", none)) << "names are exact";
}

}  // namespace
