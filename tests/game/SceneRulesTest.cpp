// The rules the loader checks on the game's scene data, each refusing a small edit of the shipped
// restaurant with the JSON path of the fault.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "dining/CustomerSpawner.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneLoader.h"
#include "engine/audio/AudioClips.h"
#include "game/GameComponents.h"
#include "presentation/GameSounds.h"
#include "support/SceneJson.h"
#include "support/TestWorld.h"

namespace {

using testing_support::ComponentOf;
using testing_support::Json;
using testing_support::ObjectById;

Json& Comp(Json& doc, const char* id, const char* type) { return *ComponentOf(*ObjectById(doc, id), type); }

Json Shipped() {
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    return testing_support::ReadJson(testing_support::Source("scenes/default.json"));
}

TEST(SceneRules, EachRuleRefusesItsFaultNamingThePlace) {
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        std::string mustContain;
    } cases[] = {
        {"a menu dish no counter of the room makes",
         [](Json& d) { Comp(d, "room1-source", "CustomerSpawner")["foodNames"][0] = "Burgr"; },
         "/foodNames/0: \"Burgr\" is on the menu of Room1 but no counter of that room makes it (they make: Burger, Fries)"},
        {"a dish of another room's counter",
         [](Json& d) { Comp(d, "room1-source", "CustomerSpawner")["foodNames"][1] = "Pizza"; },
         "\"Pizza\" is on the menu of Room1 but no counter of that room makes it"},
        {"a counter's dish on no menu",
         [](Json& d) {
             auto& s = Comp(d, "room2-source", "CustomerSpawner");
             s["foodNames"] = Json::array({"Pizza"});
             s["orderedFoodSprites"] = Json::array({"@pizza"});
         },
         "/food/1: the counter makes \"Cake\", which no room's menu lists"},
        {"the no-order name on a menu",
         [](Json& d) { Comp(d, "room1-source", "CustomerSpawner")["foodNames"][0] = "-"; },
         "/foodNames/0: \"-\" means \"no order\" and cannot name a dish"},
        {"the no-order name as a dish",
         [](Json& d) { (*ComponentOf(d["templates"]["Cake"], "Food"))["foodName"] = "-"; },
         "/food/1: the dish's foodName \"-\" means \"no order\""},
        {"both forms of a menu",
         [](Json& d) { Comp(d, "room1-source", "CustomerSpawner")["menu"] = Json::parse(R"([{"dish": "Burger", "picture": "@burger"}])"); },
         "/menu: give the menu once"},
        {"a menu entry without its picture",
         [](Json& d) {
             auto& s = Comp(d, "room1-source", "CustomerSpawner");
             s.erase("foodNames");
             s.erase("orderedFoodSprites");
             s["menu"] = Json::parse(R"([{"dish": "Burger", "picture": "@burger"}, {"dish": "Fries"}])");
         },
         "/menu/1: expected \"picture\""},
        {"a price below its limit", [](Json& d) { (*ObjectById(d, "bp-table4"))["overrides"]["BuyPoint.purchaseAmount"] = 0; },
         "/overrides/BuyPoint.purchaseAmount: expected a number at least 1 coins, got 0"},
        {"a negative eating time", [](Json& d) { (*ComponentOf(d["templates"]["Customer"], "Customer"))["eatingTime"] = -1; },
         "/templates/Customer/components/0/eatingTime: expected a number at least 0 s, got -1"},
        {"no slot", [](Json& d) { Comp(d, "room1-counter", "FoodSpawner")["slots"] = 0; },
         "/slots: expected a number from 1 to 16, got 0"},
        {"more slots than dishes", [](Json& d) { Comp(d, "room1-counter", "FoodSpawner")["slots"] = 3; },
         "a food counter needs a dish template and a spawn point for each of its 3 slots"},
    };
    const Json shipped = Shipped();
    for (auto& c : cases) {
        Json doc = shipped;
        c.edit(doc);
        eng::Scene scene;
        game::AddGameSounds(scene.Service<eng::AudioClips>());
        try {
            eng::LoadSceneJson(scene, doc, "level.json");
            ADD_FAILURE() << c.name << ": was accepted";
        } catch (const eng::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustContain), std::string::npos) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("level.json: /", 0), 0u) << c.name << ": " << e.what();
        }
    }
}

// The menu as one list loads to the same lists customers read.
TEST(SceneRules, AMenuWrittenAsOneListFillsTheLists) {
    Json doc = Shipped();
    auto& s = Comp(doc, "room1-source", "CustomerSpawner");
    s.erase("foodNames");
    s.erase("orderedFoodSprites");
    s["menu"] = Json::parse(R"([{"dish": "Fries", "picture": "@fries"}, {"dish": "Burger", "picture": "@burger"}])");
    eng::Scene scene;
    game::AddGameSounds(scene.Service<eng::AudioClips>());
    eng::LoadSceneJson(scene, doc, "level.json");
    auto* source = scene.FindBySceneId("room1-source")->GetComponent<game::CustomerSpawner>();
    EXPECT_EQ(source->foodNames, (std::vector<std::string>{"Fries", "Burger"}));
    EXPECT_EQ(source->orderedFoodSprites, (std::vector<std::string>{"@fries", "@burger"}));
}

}  // namespace
