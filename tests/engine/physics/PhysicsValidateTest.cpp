/*
 * Damages a working physics world's internal tables in seven ways and expects Validate to report
 * the matching message, then runs a world under steady change and expects no report.
 * InvariantBreaker edits the contacts, proxies, free slots or grid of a world that Fixture has
 * built and stepped; its contact edits need those contacts to exist already. The last test checks
 * that stepping physics from within a trigger handler ends the process when engine asserts are on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace eng {

// Reaches inside the physics world to break one rule at a time, as a fault in it would.
struct InvariantBreaker {
    static void SwapContacts(PhysicsWorld& w) { std::swap(w.contacts_.at(0), w.contacts_.at(1)); }
    static void DuplicateContact(PhysicsWorld& w) { w.contacts_.push_back(w.contacts_.at(0)); }
    // Clears the flag on both sides, because a single trigger is enough to allow a contact. The
    // colliders keep their isTrigger; just the world's own proxies change.
    static void MakeContactSolid(PhysicsWorld& w) {
        auto& k = w.contacts_.at(0);
        w.proxies_.at(k.slotA).trigger = false;
        w.proxies_.at(k.slotB).trigger = false;
    }
    static void OwnSlot(PhysicsWorld& w, uint32_t slot) { w.freeSlots_.push_back(slot); }
    static void SwapIds(PhysicsWorld& w, uint32_t a, uint32_t b) { std::swap(w.proxies_.at(a).id, w.proxies_.at(b).id); }
    static void Unfile(PhysicsWorld& w, uint32_t slot) { w.grid_.Remove(slot); }
    static void SwapContactSides(PhysicsWorld& w) {
        auto& k = w.contacts_.at(0);
        std::swap(k.idA, k.idB);
    }
};

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Noticer : public Component {
public:
    void OnTriggerEnter(Collider&) override { ++enters; }
    int enters = 0;
};

/// A trigger zone with two balls in it: two contacts after the first physics step.
struct Fixture {
    Scene scene;
    Fixture() {
        scene.SetValidateEvery(0);
        GameObject* zone = scene.CreateObject("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->size = {4, 4, 4};
        box->isTrigger = true;
        // The zone spans -2 to 2 in x and the balls -1.5 to -0.5 and 0.5 to 1.5, so both lie
        // inside it and apart from each other.
        for (float x : {-1.0f, 1.0f}) {
            GameObject* ball = scene.CreateObject("Ball");
            ball->transform.SetLocalPosition({x, 0, 0});
            ball->AddComponent<SphereCollider>()->radius = 0.5f;
            ball->AddComponent<Noticer>();
        }
        for (int i = 0; i < 3; ++i) scene.Step(kFrame);
    }
    PhysicsWorld& World() { return scene.System<PhysicsWorld>(); }
};

using B = InvariantBreaker;

TEST(PhysicsValidate, EachBrokenRuleIsNamed) {
    const std::vector<std::pair<const char*, std::function<void(PhysicsWorld&)>>> cases = {
        {"out of order", B::SwapContacts},
        {"out of order or twice", B::DuplicateContact},
        {"joins two solid colliders", B::MakeContactSolid},
        {"is free but holds collider", [](PhysicsWorld& w) { B::OwnSlot(w, 0); }},
        {"disagree on id or slot", [](PhysicsWorld& w) { B::SwapIds(w, 1, 2); }},
        {"is live but not in the grid", [](PhysicsWorld& w) { B::Unfile(w, 2); }},
        {"does not name the older collider first", B::SwapContactSides},
    };
    // A new fixture for each case keeps the damage of one from showing in the next.
    for (const auto& [expected, breakIt] : cases) {
        Fixture f;
        ASSERT_EQ(f.World().ContactCount(), 2u);
        ASSERT_EQ(f.scene.Validate(), "") << expected;
        breakIt(f.World());
        EXPECT_NE(f.World().Validate().find(expected), std::string::npos)
            << expected << ": got \"" << f.World().Validate() << "\"";
        // The scene's check includes its systems'.
        EXPECT_EQ(f.scene.Validate(), f.World().Validate());
    }
}

TEST(PhysicsValidate, RulesHoldAsCollidersComeMoveAndGo) {
    Fixture f;
    std::vector<GameObject*> made;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 7 == 0) {
            GameObject* o = f.scene.CreateObject("Drop");
            o->transform.SetLocalPosition({static_cast<float>(frame % 5) - 2, 0, 0});
            auto* s = o->AddComponent<SphereCollider>();
            s->isTrigger = frame % 2 == 0;
            made.push_back(o);
        }
        // Oldest first: the drop made at frame 49 starts at x = 2, moves 28 times and goes at
        // frame 77, 1.4 units further on.
        if (frame % 11 == 0 && !made.empty()) {
            f.scene.Destroy(made.front());
            made.erase(made.begin());
        }
        for (GameObject* o : made) o->transform.SetLocalPosition(o->transform.LocalPosition() + Vec3{0.05f, 0, 0});
        f.scene.Step(kFrame);
        ASSERT_EQ(f.scene.Validate(), "") << "frame " << frame;
    }
}

class Restepper : public Component {
public:
    void OnTriggerEnter(Collider&) override { scene().System<PhysicsWorld>().FixedStep(0.02f); }
};

TEST(PhysicsValidate, TriggerHandlerSteppingPhysicsIsStopped) {
#if !(defined(ENG_ASSERTS) && ENG_ASSERTS)
    GTEST_SKIP() << "engine asserts are compiled out of this build";
#endif
    // This style runs the test program again for the child process instead of relying on fork
    // alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The scene is built inside the statement, so it exists in the child process alone. The new
    // sphere sits at the origin, within the zone, and its Enter handler starts the nested step.
    EXPECT_DEATH(
        {
            Fixture f;
            GameObject* o = f.scene.CreateObject("Restepper");
            o->AddComponent<SphereCollider>();
            o->AddComponent<Restepper>();
            for (int i = 0; i < 3; ++i) f.scene.Step(kFrame);
        },
        "physics stepped from inside its own step");
}

}  // namespace
}  // namespace eng
