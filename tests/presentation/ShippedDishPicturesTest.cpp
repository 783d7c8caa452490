#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/Image.h"
#include "engine/render/PictureLibrary.h"
#include "presentation/GamePictures.h"

namespace eng {
namespace {

using Json = nlohmann::json;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every dish on a menu of the shipped scene has an order picture among the game's pictures,
// and it is the picture of that dish (the one registered under the dish's own name), not a
// stand-in.
TEST(ShippedDishPictures, EveryDishOnAMenuHasItsOwnPicture) {
    PictureLibrary library;
    game::AddGamePictures(library);
    std::ifstream in(RESTAURANT_SOURCE_DIR "/scenes/default.json");
    Json doc = Json::parse(in);
    int menus = 0;
    std::function<void(const Json&)> walk = [&](const Json& o) {
        for (const Json& c : o.value("components", Json::array())) {
            if (c.value("type", "") != "CustomerSpawner") continue;
            ++menus;
            const Json& foods = c["foodNames"];
            const Json& pictures = c["orderedFoodSprites"];
            ASSERT_EQ(foods.size(), pictures.size()) << "one picture per dish";
            for (size_t i = 0; i < foods.size(); ++i) {
                std::string food = foods[i], picture = pictures[i];
                SCOPED_TRACE(food + " shown as " + picture);
                Image shown, own;
                ASSERT_TRUE(library.Make(picture, shown)) << "no such picture";
                // Appended, not "literal" + string: g++ 12 at -O3 warns wrongly on that (-Wrestrict).
                ASSERT_TRUE(library.Make(std::string("@").append(Lower(food)), own));
                EXPECT_TRUE(shown.rgba == own.rgba) << "the picture is not of this dish";
            }
        }
        for (const Json& child : o.value("children", Json::array())) walk(child);
    };
    for (const Json& o : doc["objects"]) walk(o);
    EXPECT_EQ(menus, 2) << "one menu per room";
}

}  // namespace
}  // namespace eng
