#include "presentation/GamePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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

    // Compared for equality only: ordering pictures (a map keyed by their bytes) trips g++ 12's
    // -Wstringop-overread at -O3 inside the library's three-way compare.
    std::vector<std::pair<std::vector<std::uint8_t>, std::string>> seen;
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
        auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == img.rgba; });
        EXPECT_TRUE(it == seen.end()) << "draws the same as " << (it == seen.end() ? "" : it->second);
        seen.emplace_back(img.rgba, name);
        ASSERT_TRUE(library.Make(name, again));
        EXPECT_TRUE(again.rgba == img.rgba);
    }
    eng::Image none;
    EXPECT_FALSE(library.Make("@cheeseburger", none)) << "names are exact";
}

}  // namespace
