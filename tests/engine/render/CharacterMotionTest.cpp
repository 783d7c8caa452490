/*
 * Checks how a character's named flags become a set of motions, and how that set poses each body
 * part. Most tests load an Animator from a small scene document, change its flags or its child
 * objects, and read the active motions as a bit set. The last test skips the scene and asks for
 * poses directly from a part, a motion set and a time. Flags and poses therefore meet only in the
 * motion set, and each side can be tested alone.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/render/BodyPart.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

namespace eng {
namespace {

class CharacterMotionTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterRenderComponents(); }

    Animator* Load(const char* animator) {
        // The braces after "objects" make an array holding one object, because nlohmann reads a
        // brace list as an object only when each element is a pair starting with a string. The
        // type is added afterwards so that each test writes only the settings it cares about.
        Json doc = {{"objects", {{{"name", "Customer"}, {"components", {Json::parse(animator)}}}}}};
        doc["objects"][0]["components"][0]["type"] = "Animator";
        LoadSceneJson(scene, doc, "a.json");
        return scene.FindFirst<Animator>();
    }
    Scene scene;
};

// Which flag drives which motion is the character's data: a flag named anything drives the
// motion its entry names, "!flag" drives one while the flag is off, and unnamed flags do nothing.
TEST_F(CharacterMotionTest, FlagsDriveTheMotionsTheSceneNames) {
    Animator* a = Load(R"({"motions": {"PlayerWalk": "Walk", "!Walk": "Sit", "Eat": "Eat", "DoneEating": "Nod"}})");
    ASSERT_NE(a, nullptr);
    struct Case {
        const char* name;
        std::map<std::string, bool> flags;
        MotionSet expected;
    };
    // A flag missing from the map counts as off, which is why the empty map already gives Sit
    // through "!Walk". With Walk and PlayerWalk both on, "!Walk" falls silent and only
    // PlayerWalk's entry adds Walk. Walk on its own gives 0, since no entry names it without the
    // "!".
    const Case cases[] = {
        {"nothing set: not walking, so seated", {}, Bit(Motion::Sit)},
        {"the player's own walk flag", {{"PlayerWalk", true}, {"Walk", true}}, Bit(Motion::Walk)},
        {"walking customer", {{"Walk", true}}, 0},
        {"eating in the chair", {{"Walk", false}, {"Eat", true}}, Bit(Motion::Sit) | Bit(Motion::Eat)},
        {"done and leaving", {{"Walk", true}, {"Eat", true}, {"DoneEating", true}}, Bit(Motion::Eat) | Bit(Motion::Nod)},
        {"a flag no entry names", {{"Walk", true}, {"Dance", true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole map is replaced, so flags from the case before cannot leak into this one.
        a->parameters = c.flags;
        EXPECT_EQ(a->ActiveMotions(), c.expected);
    }
    EXPECT_TRUE(a->DrivesMotion("PlayerWalk"));
    EXPECT_TRUE(a->DrivesMotion("Walk")) << "named as !Walk";
    EXPECT_FALSE(a->DrivesMotion("Dance"));
    // The dump keeps the "!" in the key; without it the entry would read as driven by the flag
    // being on.
    EXPECT_EQ(DumpSceneState(scene)["objects"][0]["components"]["Animator"]["motions"]["!Walk"], "Sit");
}

TEST_F(CharacterMotionTest, WithoutMotionsNoFlagMovesAnything) {
    Animator* a = Load(R"({"parameters": {"Walk": true, "PlayerWalk": true}})");
    EXPECT_EQ(a->ActiveMotions(), 0u);
}

TEST_F(CharacterMotionTest, CarryIsOnWhileAChildBearsTheCarryTag) {
    Animator* a = Load(R"({"carryTag": "Dish"})");
    GameObject& self = a->gameObject();
    GameObject* anchor = scene.CreateObject("StackAnchor", &self);
    EXPECT_EQ(a->ActiveMotions(), 0u) << "an untagged child is not a dish";
    GameObject* dish = scene.CreateObject("Burger", &self);
    dish->tag = "Dish";
    EXPECT_EQ(a->ActiveMotions(), Bit(Motion::Carry));
    dish->SetActive(false);
    EXPECT_EQ(a->ActiveMotions(), 0u);
    dish->SetActive(true);
    dish->SetParent(anchor, true);  // only the character's own children count
    // The dish is now a grandchild by way of the anchor, so it no longer counts although it is
    // active and tagged.
    EXPECT_EQ(a->ActiveMotions(), 0u);
}

TEST_F(CharacterMotionTest, UnknownMotionsAndFlaglessEntriesAreRefused) {
    // The three entries fail for different reasons: a motion name that does not exist, a "!" with
    // no flag after it, and a list where flag and motion pairs are expected.
    for (const char* bad : {R"({"motions": {"Walk": "Dance"}})", R"({"motions": {"!": "Sit"}})", R"({"motions": ["Walk"]})"}) {
        SCOPED_TRACE(bad);
        Scene s;
        Json doc = {{"objects", {{{"name", "C"}, {"components", {Json::parse(bad)}}}}}};
        doc["objects"][0]["components"][0]["type"] = "Animator";
        try {
            LoadSceneJson(s, doc, "a.json");
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find("/objects/0/components/0/motions"), std::string::npos) << e.what();
        }
    }
}

TEST_F(CharacterMotionTest, PartsMoveOnlyUnderTheirMotions) {
    // 1 / 6.4 = 0.15625, which fits a walk of 1.6 cycles per unit of time. If the walking rate
    // changes, this has to change with it, or the swing is sampled away from its peak and the 20
    // degree bounds below may fail.
    const float quarter = 1.0f / (1.6f * 4.0f);  // a quarter of a walk cycle: legs at full stride
    struct Case {
        const char* name;
        BodyPartKind part;
        MotionSet motions;
        bool moves;
    };
    const Case cases[] = {
        {"legs stand still at rest", BodyPartKind::LegLeft, 0, false},
        {"legs stride walking", BodyPartKind::LegLeft, Bit(Motion::Walk), true},
        {"legs bend when seated", BodyPartKind::LegRight, Bit(Motion::Sit), true},
        {"the body sinks onto the chair", BodyPartKind::Root, Bit(Motion::Sit), true},
        {"arms swing walking", BodyPartKind::ArmRight, Bit(Motion::Walk), true},
        {"arms go forward to carry", BodyPartKind::ArmLeft, Bit(Motion::Carry), true},
        {"the left arm does not eat", BodyPartKind::ArmLeft, Bit(Motion::Eat), false},
        {"the right arm eats", BodyPartKind::ArmRight, Bit(Motion::Eat), true},
        {"the head nods", BodyPartKind::Head, Bit(Motion::Nod), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only whether the part leaves its rest pose is compared here; directions and sizes are
        // checked after the loop.
        EXPECT_EQ(!BodyPart::Pose(c.part, c.motions, quarter).IsRest(), c.moves);
    }
    // Legs swing opposite ways; carrying arms point forward (a negative turn about x).
    EXPECT_GT(BodyPart::Pose(BodyPartKind::LegLeft, Bit(Motion::Walk), quarter).euler.x, 20.0f);
    EXPECT_LT(BodyPart::Pose(BodyPartKind::LegRight, Bit(Motion::Walk), quarter).euler.x, -20.0f);
    // Walk is set as well, so this also shows that the walking swing does not pull a carrying arm
    // back down.
    EXPECT_LT(BodyPart::Pose(BodyPartKind::ArmLeft, Bit(Motion::Carry) | Bit(Motion::Walk), quarter).euler.x, -60.0f);
}

}  // namespace
}  // namespace eng
