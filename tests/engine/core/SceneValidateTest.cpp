/*
 * Checks that Scene::Validate returns an empty string for a sound scene and otherwise names the
 * rule that is broken. InvariantBreaker hands out references to internal fields, and each entry of
 * kCases uses it to spoil one thing in a freshly built Fixture and gives the words the message
 * must contain. One test takes a scene through ordinary changes to show that the rules keep
 * holding, and the last has the scene's own periodic check find the fault.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"

namespace eng {

// Reaches inside the scene to break one rule at a time, as a fault in the engine would.
struct InvariantBreaker {
    // These accessors return references, so a case can assign straight to the field and bypass the
    // engine code that would keep the related fields in step.
    static size_t& Slot(GameObject& o) { return o.slot_; }
    static GameObject*& Parent(GameObject& o) { return o.parent_; }
    static std::vector<GameObject*>& Children(GameObject& o) { return o.children_; }
    static std::vector<GameObject*>& Roots(Scene& s) { return s.roots_; }
    static bool& ActiveInHierarchy(GameObject& o) { return o.activeInHierarchy_; }
    static size_t& SiblingAt(GameObject& o) { return o.siblingAt_; }
    static size_t& LiveObjects(Scene& s) { return s.liveObjects_; }
    static size_t& BucketAt(Component& c) { return c.bucketAt_; }
    static bool& Started(Component& c) { return c.started_; }
    static bool& Awoken(Component& c) { return c.awoken_; }
    static GameObject*& Owner(Component& c) { return c.owner_; }
    // Uses at(), so a phase list with fewer than two entries throws instead of swapping out of
    // bounds.
    static void SwapUpdateEntries(Scene& s, size_t a, size_t b) {
        auto& list = s.phases_[Scene::kUpdate];
        std::swap(list.at(a), list.at(b));
    }
    static int& BatchDepth(Scene& s) { return s.batchDepth_; }
    // Puts the object in the queue directly, without Scene::Destroy, which is what would mark it
    // as being destroyed.
    static void QueueUnmarked(Scene& s, GameObject& o) { s.destroyQueue_.emplace_back(&o); }
};

namespace {

class Ticker : public Component {
public:
    void Update() override { ++ticks; }
    int ticks = 0;
};

/// Root with two children, each with a component that updates, stepped once so the phase
/// lists are filled and every component started.
struct Fixture {
    // Members are initialised in the order they are declared, and the order matters here: the
    // scene must exist before its objects, the root before its children, and each object before
    // its component. The scene owns what the pointers refer to.
    Scene scene;
    GameObject* root = scene.CreateObject("Root");
    GameObject* left = scene.CreateObject("Left", root);
    GameObject* right = scene.CreateObject("Right", root);
    GameObject* loose = scene.CreateObject("Loose");
    Ticker* a = left->AddComponent<Ticker>();
    Ticker* b = right->AddComponent<Ticker>();
    Fixture() {
        scene.SetValidateEvery(0);  // the cases break rules on purpose; each checks by hand
        scene.Step(1.0f / 60.0f);
    }
};

using B = InvariantBreaker;

// `expected` is searched for as plain text, not as a pattern.
struct Case {
    const char* name;
    std::function<void(Fixture&)> breakIt;
    const char* expected;  // part of the message naming the broken rule
};

// Some values depend on the fixture's shape. Root was created before Loose, so pop_back on the
// top-level list cuts off Loose. Right is the second child, so its true place is 1 and not 7. The
// scene has two Tickers, so 1 - BucketAt turns 0 into 1 or 1 into 0: a place within range that
// belongs to the other one. Swapping update entries 0 and 1 exchanges those same two.
const std::vector<Case> kCases = {
    {"object names another slot", [](Fixture& f) { B::Slot(*f.left) += 1; }, "names slot"},
    {"live count off", [](Fixture& f) { B::LiveObjects(f.scene) += 1; }, "live objects but holds"},
    {"child names another parent", [](Fixture& f) { B::Parent(*f.right) = f.loose; }, "names another parent"},
    {"child listed twice", [](Fixture& f) { B::Children(*f.root).push_back(f.left); }, "reached twice"},
    {"object unreachable", [](Fixture& f) { B::Roots(f.scene).pop_back(); }, "not reached from the top level"},
    {"stale place among siblings", [](Fixture& f) { B::SiblingAt(*f.right) = 7; }, "keeps place 7"},
    {"stale active flag", [](Fixture& f) { B::ActiveInHierarchy(*f.left) = false; }, "active-in-hierarchy"},
    {"index by class out of step", [](Fixture& f) { B::BucketAt(*f.a) = 1 - B::BucketAt(*f.a); }, "index by class"},
    {"component names another owner", [](Fixture& f) { B::Owner(*f.a) = f.right; }, "another object as its owner"},
    {"started without awaking", [](Fixture& f) { B::Awoken(*f.b) = false; }, "started without having awoken"},
    {"phase list out of order", [](Fixture& f) { B::SwapUpdateEntries(f.scene, 0, 1); }, "out of order"},
    {"batch depth negative", [](Fixture& f) { B::BatchDepth(f.scene) = -1; }, "batch depth"},
    {"queued destroy unmarked", [](Fixture& f) { B::QueueUnmarked(f.scene, *f.loose); }, "without being marked"},
};

TEST(SceneValidate, SoundSceneHasNoBrokenRule) {
    Fixture f;
    EXPECT_EQ(f.scene.Validate(), "");
    // Through creation, re-parenting, hiding and destruction the rules keep holding.
    f.right->SetParent(f.loose);
    // Left is hidden and then goes down with the root, while Right was moved under Loose
    // beforehand and survives. The destruction is still pending when Late is created, and takes
    // effect within the first step of the loop.
    f.left->SetActive(false);
    f.scene.Destroy(f.root);
    f.scene.CreateObject("Late", f.loose)->AddComponent<Ticker>();
    for (int i = 0; i < 3; ++i) {
        f.scene.Step(1.0f / 60.0f);
        EXPECT_EQ(f.scene.Validate(), "") << "after frame " << i;
    }
}

TEST(SceneValidate, EachBrokenRuleIsNamed) {
    for (const Case& c : kCases) {
        Fixture f;
        // The scene must be sound before it is broken; otherwise a message could come from the
        // fixture and not from the case.
        ASSERT_EQ(f.scene.Validate(), "") << c.name;
        c.breakIt(f);
        EXPECT_NE(f.scene.Validate().find(c.expected), std::string::npos)
            << c.name << ": got \"" << f.scene.Validate() << "\"";
    }
}

// The fixture switches the periodic check off, so it is switched on again here with a period of
// two, and two steps are enough to include a checked frame. The fixture is built inside the death
// statement, so the broken scene exists only in the child process.
TEST(SceneValidate, PeriodicCheckStopsOnABrokenRule) {
    EXPECT_DEATH(
        {
            Fixture f;
            f.scene.SetValidateEvery(2);
            B::Started(*f.a) = true;
            B::Awoken(*f.a) = false;
            for (int i = 0; i < 2; ++i) f.scene.Step(1.0f / 60.0f);
        },
        "started without having awoken");
}

}  // namespace
}  // namespace eng
