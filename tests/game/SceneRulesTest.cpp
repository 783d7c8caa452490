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

// Returns a reference into `doc`, so an assignment through it edits the document itself. Both
// lookups are dereferenced unchecked: the id and the component type must exist there.
Json& Comp(Json& doc, const char* id, const char* type) { return *ComponentOf(*ObjectById(doc, id), type); }

Json Shipped() {
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    return testing_support::ReadJson(testing_support::Source("scenes/default.json"));
}

// Each case breaks one rule in a copy of the shipped scene and names the text the loader's error
// must hold. A new rule needs an edit that breaks nothing else, or another fault may be reported
// in its place.
TEST(SceneRules, EachRuleRefusesItsFaultNamingThePlace) {
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        // Matched as a part of the message, so most cases leave out the head of the path, which
        // would tie them to the object's place in the shipped file.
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
             // Both lists are cut to one entry together, so each dish keeps its picture and the
             // fault left is the Cake that room 2's counter still makes.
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
             // The two old lists go first; with them still there, the edit would break the rule of
             // the case above, a menu given in both forms. The missing picture is then in the
             // second entry, hence /menu/1.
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
        // A fresh copy for each case, so that one edit does not leak into the next.
        Json doc = shipped;
        c.edit(doc);
        eng::Scene scene;
        game::AddGameSounds(scene.Service<eng::AudioClips>());
        try {
            // The document is already parsed; "level.json" is the label the loader puts before the
            // path in its errors, which the prefix check below relies on.
            eng::LoadSceneJson(scene, doc, "level.json");
            // Reached when the load threw nothing. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": was accepted";
        } catch (const eng::LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mustContain), std::string::npos) << c.name << ": " << e.what();
            // Searching backwards from position 0 can match at the very start or not at all, so a
            // result of 0 means the message begins with this prefix.
            EXPECT_EQ(std::string(e.what()).rfind("level.json: /", 0), 0u) << c.name << ": " << e.what();
        }
    }
}

// The menu as one list loads to the same lists customers read.
TEST(SceneRules, AMenuWrittenAsOneListFillsTheLists) {
    Json doc = Shipped();
    auto& s = Comp(doc, "room1-source", "CustomerSpawner");
    // The shipped lists must go before "menu" is set, since giving the menu in both forms is
    // refused. It also means the lists checked below can't be left over from the file.
    s.erase("foodNames");
    s.erase("orderedFoodSprites");
    s["menu"] = Json::parse(R"([{"dish": "Fries", "picture": "@fries"}, {"dish": "Burger", "picture": "@burger"}])");
    eng::Scene scene;
    game::AddGameSounds(scene.Service<eng::AudioClips>());
    eng::LoadSceneJson(scene, doc, "level.json");
    auto* source = scene.FindBySceneId("room1-source")->GetComponent<game::CustomerSpawner>();
    // Order counts: entry i of "menu" must fill index i of both lists, so Fries and @fries come at
    // 0, Burger and @burger at 1.
    EXPECT_EQ(source->foodNames, (std::vector<std::string>{"Fries", "Burger"}));
    EXPECT_EQ(source->orderedFoodSprites, (std::vector<std::string>{"@fries", "@burger"}));
}

// A component alone in a scene, with one field set.
Json Alone(const std::string& type, const char* field, const Json& value) {
    Json c = {{"type", type}};
    // The field is set by name after the type, so `value` may be a number or a list. With one
    // object holding one component, each fault's path starts with /objects/0/components/0/.
    c[field] = value;
    return Json{{"objects", Json::array({Json{{"name", "A"}, {"components", Json::array({c})}}})}};
}

// Loads `doc` into a scene of its own and returns the loader's message, or an empty string when it
// loads. Other exceptions pass through and fail the calling test. The component types are
// registered on each call, so registering must bear repetition.
std::string LoadFault(const Json& doc) {
    eng::RegisterEngineComponents();
    game::RegisterGameComponents();
    eng::Scene scene;
    game::AddGameSounds(scene.Service<eng::AudioClips>());
    try {
        eng::LoadSceneJson(scene, doc, "level.json");
    } catch (const eng::LoadError& e) {
        return e.what();
    }
    return "";
}

// The wording tells the two kinds of limit apart: "greater than" and "less than" shut out the
// limit itself, so a fieldOfView of 180 is refused, while "at least" and "from ... to" let it in,
// so a volume is refused at -0.1 but not at 1. In a vector one bad part is enough, and its index
// ends the path: {1, -2, 1} faults at /size/1.
TEST(SceneRules, AValuePastAFieldsDeclaredLimitIsRefusedWithItsPath) {
    const struct {
        const char* type;
        const char* field;
        Json value;
        std::string says;
    } cases[] = {
        {"Camera", "fieldOfView", 180, "/objects/0/components/0/fieldOfView: expected a number greater than 0 and less than 180 degrees, got 180"},
        {"Camera", "nearClip", 0, "/nearClip: expected a number greater than 0 units, got 0"},
        {"Camera", "orthographicSize", -1, "/orthographicSize: expected a number greater than 0 units, got -1"},
        {"BoxCollider", "size", {1, -2, 1}, "/objects/0/components/0/size/1: expected a number at least 0 units, got -2"},
        {"SphereCollider", "radius", -0.5, "/radius: expected a number at least 0 units, got -0.5"},
        {"CharacterController", "skinWidth", 0, "/skinWidth: expected a number greater than 0 units, got 0"},
        {"NavWalkable", "size", {1, 1, -1}, "/size/2: expected a number at least 0 units"},
        {"NavMeshAgent", "radius", 0, "/radius: expected a number greater than 0 units, got 0"},
        {"NavMeshAgent", "angularSpeed", -1, "/angularSpeed: expected a number at least 0 degrees/s, got -1"},
        {"RectElement", "size", {-1, 5}, "/size/0: expected a number at least 0 pixels, got -1"},
        {"UiText", "fontSize", 0, "/fontSize: expected a number greater than 0 pixels, got 0"},
        {"WorldText", "fontSize", -0.5, "/fontSize: expected a number greater than 0 units"},
        {"SpriteRenderer", "fadedAlpha", 1.5, "/fadedAlpha: expected a number from 0 to 1, got 1.5"},
        {"ParticleEffect", "count", -3, "/count: expected a number at least 0, got -3"},
        {"BodyPart", "amount", 2.5, "/amount: expected a number from 0 to 2, got 2.5"},
        {"BlobShadow", "radius", 0, "/radius: expected a number greater than 0 units, got 0"},
        {"AudioSource", "pitch", 8, "/pitch: expected a number from 0.25 to 4, got 8"},
        {"AudioSource", "volume", -0.1, "/volume: expected a number from 0 to 1, got -0.1"},
        {"Joystick", "range", 0, "/range: expected a number greater than 0, got 0"},
        {"FoodBin", "stagger", -0.1, "/stagger: expected a number at least 0 s"},
        {"MoneyFly", "flightSeconds", 0, "/flightSeconds: expected a number greater than 0 s, got 0"},
        {"Guide", "bouncesPerSecond", 0, "/bouncesPerSecond: expected a number greater than 0 per second, got 0"},
        {"CanvasUiManager", "punchSeconds", 0, "/punchSeconds: expected a number greater than 0 s, got 0"},
        {"GrowIn", "seconds", 0, "/seconds: expected a number greater than 0 s, got 0"},
        {"PadProgress", "price", 0, "/price: expected a number greater than 0 coins, got 0"},
        {"PadProgress", "pulseSeconds", 0, "/pulseSeconds: expected a number greater than 0 s, got 0"},
        {"WaiterSpawner", "srNo", 0, "/srNo: expected a number at least 1, got 0"},
        {"WaiterSpawner", "maxWaiters", -1, "/maxWaiters: expected a number at least 0, got -1"},
    };
    for (const auto& c : cases) {
        const std::string fault = LoadFault(Alone(c.type, c.field, c.value));
        // The path is checked apart from the wording because many `says` texts start at the
        // field's name and would not show which object or component was blamed. For a vector this
        // matches up to the field, and `says` covers the index.
        EXPECT_NE(fault.find("level.json: /objects/0/components/0/" + std::string(c.field)), std::string::npos)
            << c.type << "." << c.field << ": " << fault;
        EXPECT_NE(fault.find(c.says), std::string::npos) << c.type << "." << c.field << ": " << fault;
    }
}

TEST(SceneRules, AFieldsLimitHoldsInTemplatesAndInAnInstancesOverrides) {
    // No object uses template T, yet its negative patience must be refused: the limit applies to
    // the template as written, not first when a copy is made.
    const Json inTemplate = Json::parse(R"({"templates": {"T": {"name": "T", "components": [{"type": "Customer", "patienceSeconds": -1}]}},
        "objects": []})");
    EXPECT_NE(LoadFault(inTemplate).find("/templates/T/components/0/patienceSeconds: expected a number at least 0 s, got -1"),
              std::string::npos)
        << LoadFault(inTemplate);
    // The Crate template is sound by itself; the -1 arrives through the instance's override, so
    // checking templates alone would miss it.
    const Json overridden = Json::parse(R"({"templates": {"Crate": {"name": "Crate", "components": [{"type": "BoxCollider"}]}},
        "objects": [{"instance": "Crate", "overrides": {"BoxCollider.size": [1, -1, 1]}}]})");
    EXPECT_NE(LoadFault(overridden).find("expected a number at least 0 units, got -1"), std::string::npos) << LoadFault(overridden);
}

// The counterpart of the refusals above. Inclusive limits are tried exactly, such as pitch 0.25,
// volume 1 and a size of zeros; exclusive ones just inside, such as 179.5 for a limit below 180
// and 0.001 for one above 0.
TEST(SceneRules, AValueOnItsLimitLoads) {
    const struct {
        const char* type;
        const char* field;
        Json value;
    } cases[] = {
        {"Camera", "fieldOfView", 179.5}, {"Camera", "nearClip", 0.001}, {"BoxCollider", "size", {0, 0, 0}},
        {"RectElement", "size", {0, 0}},  {"AudioSource", "pitch", 0.25}, {"AudioSource", "volume", 1},
        {"BodyPart", "amount", 2},        {"SpriteRenderer", "fadedAlpha", 0}, {"ParticleEffect", "count", 0},
    };
    // An empty string is LoadFault's sign of a clean load; otherwise the comparison prints the
    // loader's message.
    for (const auto& c : cases) EXPECT_EQ(LoadFault(Alone(c.type, c.field, c.value)), "") << c.type << "." << c.field;
}

}  // namespace
