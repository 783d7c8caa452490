#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "names/SceneNames.h"
#include "tests/support/TestWorld.h"

namespace {

using Json = nlohmann::json;
using testing_support::Source;
namespace names = game::names;

Json Shipped() {
    std::ifstream in(Source("scenes/default.json"));
    return Json::parse(in);
}

const Json* Component(const Json& object, const std::string& type) {
    auto list = object.find("components");
    if (list == object.end()) return nullptr;
    for (const Json& c : *list)
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// Every object of the file, templates included, with a visit of its subtree.
void EachObject(const Json& doc, const std::function<void(const Json&)>& visit) {
    std::function<void(const Json&)> walk = [&](const Json& o) {
        visit(o);
        if (auto children = o.find("children"); children != o.end())
            for (const Json& child : *children) walk(child);
    };
    for (const Json& o : doc["objects"]) walk(o);
    for (auto it = doc["templates"].begin(); it != doc["templates"].end(); ++it) walk(it.value());
}

// Instances counted with what their templates hold.
int MeshesUnder(const Json& doc, const Json& o) {
    int n = 0;
    std::function<void(const Json&)> walk = [&](const Json& x) {
        if (x.contains("instance")) walk(doc["templates"][x["instance"].get<std::string>()]);
        if (Component(x, "MeshRenderer") || Component(x, "SkinnedMeshRenderer")) ++n;
        if (auto children = x.find("children"); children != x.end())
            for (const Json& child : *children) walk(child);
    };
    walk(o);
    return n;
}

// Each dish a room's menu names is offered by a counter as a template of its own, whose Food
// names it and which shows more than a plate: a model of its own.
TEST(ShippedLook, EveryDishOnAMenuHasAModel) {
    Json doc = Shipped();
    std::vector<std::string> menu;
    std::set<std::string> offered;  // templates the counters hand out
    EachObject(doc, [&](const Json& o) {
        if (const Json* source = Component(o, "CustomerSpawner"))
            for (const Json& food : (*source)["foodNames"]) menu.push_back(food.get<std::string>());
        if (const Json* counter = Component(o, "FoodSpawner"))
            for (const Json& t : (*counter)["food"]) offered.insert(t["template"].get<std::string>());
    });
    ASSERT_FALSE(menu.empty());
    for (const std::string& food : menu) {
        SCOPED_TRACE(food);
        int models = 0;
        for (const std::string& name : offered) {
            const Json& t = doc["templates"][name];
            const Json* dish = Component(t, "Food");
            if (!dish || (*dish)["foodName"] != food) continue;
            EXPECT_EQ(t.value("tag", ""), names::ServeTriggerTag);
            // The plate and its rim are two meshes; the food itself needs at least two more.
            EXPECT_GE(MeshesUnder(doc, t), 4) << "template " << name << " is hardly more than a plate";
            ++models;
        }
        EXPECT_GE(models, 1) << "no counter offers a model of this dish";
    }
}

// Every flag the game sets on a character drives a motion of that character, in the scene's
// own words: the customer's walk, eat and done-eating flags, the waiter's walk, the player's
// walk (its own flag name).
TEST(ShippedLook, EveryAnimatorFlagACharacterUsesDrivesAMotion) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> characters = {
        {"Customer", {names::WalkFlag, names::EatFlag, names::DoneEatingFlag}},
        {"Waiter", {names::WalkFlag}},
        {"PlayerController", {names::PlayerWalkFlag}},
    };
    Json doc = Shipped();
    for (const auto& [type, flags] : characters) {
        SCOPED_TRACE(type);
        int found = 0;
        EachObject(doc, [&](const Json& o) {
            if (!Component(o, type)) return;
            ++found;
            const Json* animator = Component(o, "Animator");
            ASSERT_NE(animator, nullptr) << o.value("name", "");
            Json motions = animator->value("motions", Json::object());
            for (const std::string& flag : flags)
                EXPECT_TRUE(motions.contains(flag) || motions.contains("!" + flag)) << flag << " drives nothing";
        });
        EXPECT_GE(found, 1);
    }
}

// Carriers hold their arms out while they carry a dish: the carry tag is the dishes' tag.
TEST(ShippedLook, CarriersCarryWhatTheDishesAreTagged) {
    Json doc = Shipped();
    int carriers = 0;
    EachObject(doc, [&](const Json& o) {
        if (o.value("tag", "") != names::CarrierTag) return;
        ++carriers;
        const Json* animator = Component(o, "Animator");
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->value("carryTag", ""), names::ServeTriggerTag) << o.value("name", "");
    });
    EXPECT_EQ(carriers, 2) << "the player and the waiter template";
}

// The shipped scene loads (motions, body parts, shadows and looks are all known) and plays.
TEST(ShippedLook, TheShippedSceneLoadsAndRuns) {
    testing_support::TestWorld w(Source("scenes/default.json"));
    w.StepSeconds(5);
    EXPECT_GT(w.scene().ObjectCount(), 100u);
}

}  // namespace
