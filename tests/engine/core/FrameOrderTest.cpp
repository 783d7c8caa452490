/*
 * Pins the order in which a scene runs its phases and how that order holds up when objects come
 * and go during a frame. Probe components and systems append their names to a shared log, or count
 * their calls, while a test steps the scene and compares the result. The middle tests create or
 * free components from inside a callback, where a careless loop would call one too early or after
 * it is gone. The last test leaves stepping aside and checks that look-ups by class follow the
 * hierarchy as it changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"

using namespace eng;

namespace {

// Shared by the probes and not reset between tests, so a test that reads it has to clear it first.
std::vector<std::string> g_log;

// A system at one stage that logs its step.
template <FrameStage S>
class StageProbe : public SceneSystem {
public:
    explicit StageProbe(Scene&) {}
    FrameStage Stage() const override { return S; }
    // Both hooks log the same name, so a system stepped through both would show up twice over. The
    // expected log has Physics only after each FixedUpdate and the other stages once after Update,
    // so each stage is driven through just one hook.
    void FixedStep(float) override { g_log.push_back(Name()); }
    void LateStep(float) override { g_log.push_back(Name()); }
    static const char* Name() {
        switch (S) {
            case FrameStage::Physics: return "Physics";
            case FrameStage::Hud: return "Hud";
            case FrameStage::Navigation: return "Navigation";
            case FrameStage::Tweens: return "Tweens";
        }
        return "?";
    }
};

class PhaseProbe : public Component {
public:
    void Start() override { g_log.push_back("Start"); }
    void FixedUpdate() override { g_log.push_back("FixedUpdate"); }
    void Update() override { g_log.push_back("Update"); }
    void LateUpdate() override {
        g_log.push_back("LateUpdate");
        // Asks for removal in the last phase of the frame. Destroy is deferred, so OnDestroy is
        // logged after LateUpdate has returned, still within the same step.
        scene().Destroy(&gameObject());
    }
    void Scheduled() { g_log.push_back("Scheduled"); }
    void OnDestroy() override { g_log.push_back("OnDestroy"); }
};

// The whole frame, pinned: two fixed steps fit in a 1/20 s frame.
TEST(FrameOrderTest, EveryStageRunsInItsPlace) {
    g_log.clear();
    Scene scene;
    // Created out of order on purpose: the stage decides, not the creation.
    scene.System<StageProbe<FrameStage::Tweens>>();
    scene.System<StageProbe<FrameStage::Hud>>();
    scene.System<StageProbe<FrameStage::Physics>>();
    scene.System<StageProbe<FrameStage::Navigation>>();
    auto* p = scene.CreateObject("P")->AddComponent<PhaseProbe>();
    // With no delay the call is due at once, yet it has to wait for its own place after Update.
    p->Invoke(&PhaseProbe::Scheduled, 0.0f);
    bool resumed = false;
    // A routine is called again as long as it returns true. The first call logs nothing and asks
    // to go on; the second logs "Routine" and ends it. The single entry expected below therefore
    // needs both calls to have happened by the end of this one step.
    p->StartRoutine([&] {
        if (resumed) g_log.push_back("Routine");
        bool first = !resumed;
        resumed = true;
        return first;
    });
    scene.Step(1.0f / 20.0f);
    const std::vector<std::string> want{"Start",  "FixedUpdate", "Physics", "FixedUpdate", "Physics",
                                        "Update", "Scheduled",   "Routine", "Hud",         "Navigation",
                                        "Tweens", "LateUpdate",  "OnDestroy"};
    EXPECT_EQ(g_log, want);
}

// Nothing reaches a component before its Start: not a contact, not a scheduled call, whether
// it was made by a Start, by FixedUpdate, by a contact handler or by Update, and however many
// physics steps a frame holds.
enum class MadeBy { Start, FixedUpdate, Contact, Update };

class Watcher : public Component {
public:
    // Queues a call that is already due before Start has run, which tempts the scene to deliver it
    // too early.
    void Awake() override { Invoke(&Watcher::Ping, 0.0f); }
    void Start() override { g_log.push_back("Start"); }
    void OnTriggerEnter(Collider&) override { g_log.push_back("Enter"); }
    void Ping() { g_log.push_back("Ping"); }
};

class Maker : public Component {
public:
    MadeBy by = MadeBy::Start;
    void Start() override {
        if (by == MadeBy::Start) Make();
    }
    void FixedUpdate() override {
        if (by == MadeBy::FixedUpdate) Make();
    }
    void Update() override {
        if (by == MadeBy::Update) Make();
    }
    void OnTriggerEnter(Collider&) override {
        if (by == MadeBy::Contact) Make();
    }

private:
    // Works only once, since FixedUpdate and Update come round again and the new trigger box may
    // itself set off OnTriggerEnter. The box is added before the Watcher, so the object can
    // already touch others by the time the Watcher exists.
    void Make() {
        if (made_) return;
        made_ = true;
        GameObject* o = scene().CreateObject("Made");
        o->AddComponent<BoxCollider>()->isTrigger = true;
        o->AddComponent<Watcher>();
    }
    bool made_ = false;
};

class StartRuleTest : public ::testing::TestWithParam<std::tuple<MadeBy, int>> {};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<MadeBy, int>>& info) {
    // Indexed by the value of MadeBy, so the order here must match the enum. The result, such as
    // "ByContact_30fps", has to be unique and free of spaces to serve as a test name.
    static const char* const kNames[] = {"ByStart", "ByFixedUpdate", "ByContact", "ByUpdate"};
    return std::string(kNames[static_cast<int>(std::get<0>(info.param))]) + "_" +
           std::to_string(std::get<1>(info.param)) + "fps";
}

TEST_P(StartRuleTest, StartComesFirst) {
    auto [by, fps] = GetParam();
    g_log.clear();
    Scene scene;
    GameObject* pad = scene.CreateObject("Pad");
    auto* box = pad->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 4, 4};
    // The field is set after the component has been added, which is early enough because Start
    // runs only in a later Step.
    pad->AddComponent<Maker>()->by = by;
    // No positions are set, so the walker's box overlaps the pad. That contact is what sets off
    // the Maker in the ByContact cases.
    scene.CreateObject("Walker")->AddComponent<BoxCollider>();
    // A frame at 20 fps holds two fixed steps, so an object made in the first can meet the physics
    // of the second within the same frame.
    for (int i = 0; i < 10; ++i) scene.Step(1.0f / static_cast<float>(fps));
    ASSERT_FALSE(g_log.empty()) << "nothing was made";
    EXPECT_EQ(g_log.front(), "Start");
    // Counting guards against the opposite mistake: a call held back until Start must still
    // arrive, and only once.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Ping"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Enter"), 2) << "met the pad and the walker";
}

// Four ways of making the object at three frame rates give twelve cases.
INSTANTIATE_TEST_SUITE_P(Creators, StartRuleTest,
                         ::testing::Combine(::testing::Values(MadeBy::Start, MadeBy::FixedUpdate, MadeBy::Contact,
                                                              MadeBy::Update),
                                            ::testing::Values(60, 30, 20)),
                         CaseName);

// Components removed or freed in the middle of a pass are passed over, and ones added during
// it run from the next pass.
TEST(FrameOrderTest, APassSurvivesFreeingAndAddingComponentsOnTheWay) {
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    struct Killer : Component {
        // A Ref can be asked whether its object still exists. Get returns null once the victim is
        // freed, so the second frame does not try to free it again.
        Ref<GameObject> victim;
        Ref<Counter> added;
        void Update() override {
            if (GameObject* v = victim.Get()) scene().DestroyImmediate(v);
            if (!added) added = gameObject().AddComponent<Counter>();
        }
    };
    Scene scene;
    // The killer is created before the victim and so updates first, which frees the victim while
    // its own turn is still to come.
    auto* killer = scene.CreateObject("K")->AddComponent<Killer>();
    GameObject* victim = scene.CreateObject("V");
    auto* victimCounter = victim->AddComponent<Counter>();
    killer->victim = victim;
    Ref<Counter> watched(victimCounter);
    scene.Step(1 / 60.f);
    EXPECT_FALSE(watched) << "freed during the pass, before its turn";
    ASSERT_TRUE(killer->added);
    EXPECT_EQ(killer->added->updates, 0) << "added during the pass";
    scene.Step(1 / 60.f);
    EXPECT_EQ(killer->added->updates, 1) << "started and updated from the next frame";
}

// Phase lists skip the handle look-up while nothing was freed; every way of freeing must still
// keep a freed component from being called: at the end of a frame, by itself in its own call,
// by another one during the pass (before or after its turn), and one removed alone.
TEST(FrameOrderTest, FreedComponentsAreNeverCalledAgain) {
    // A class defined inside a function can use that function's static variables but not its
    // ordinary ones. Keeping the counts outside the components also lets them be read after a
    // component is freed.
    static int calls[8];
    struct Counted : Component {
        int id = 0;
        std::function<void(Counted&)> onUpdate;
        void Update() override {
            // Counted before the hook runs, because the hook may free this very component.
            ++calls[id];
            if (onUpdate) onUpdate(*this);
        }
    };
    struct Case {
        const char* name;
        std::function<void(Scene&, Counted& target, Counted& other)> arrange;
    };
    const std::vector<Case> cases = {
        {"destroyed at the end of the frame",
         [](Scene& s, Counted& t, Counted&) {
             t.onUpdate = [&s](Counted& self) { s.Destroy(&self.gameObject()); };
         }},
        {"frees itself in its own call",
         [](Scene& s, Counted& t, Counted&) {
             t.onUpdate = [&s](Counted& self) { s.DestroyImmediate(&self.gameObject()); };
         }},
        {"freed by a later one after its turn",
         [](Scene& s, Counted& t, Counted& o) {
             // The target is freed in the first frame, but this hook runs in all four. Through the
             // Ref it finds null from the second frame on, where a plain pointer would dangle.
             Ref<GameObject> victim(&t.gameObject());
             o.onUpdate = [&s, victim](Counted&) {
                 if (GameObject* v = victim.Get()) s.DestroyImmediate(v);
             };
         }},
        {"removed alone by a later one",
         [](Scene&, Counted& t, Counted& o) {
             Ref<Counted> victim(&t);
             o.onUpdate = [victim](Counted&) {
                 if (Counted* v = victim.Get()) v->gameObject().RemoveComponentNow(v);
             };
         }},
    };
    for (const Case& c : cases) {
        std::fill(std::begin(calls), std::end(calls), 0);
        Scene scene;
        // Created first, so target takes its turn before other. That is why the cases where other
        // does the freeing still expect one call to target.
        auto* target = scene.CreateObject("T")->AddComponent<Counted>();
        auto* other = scene.CreateObject("O")->AddComponent<Counted>();
        target->id = 1;
        other->id = 2;
        c.arrange(scene, *target, *other);
        for (int i = 0; i < 4; ++i) scene.Step(1 / 60.f);
        EXPECT_EQ(calls[1], 1) << c.name << ": called once, then never again";
        EXPECT_EQ(calls[2], 4) << c.name << ": the other one goes on";
    }
}

// FindFirst and FindAll come from the scene's index by class and keep hierarchy order through
// re-parenting, hiding and removal.
TEST(FrameOrderTest, ClassLookupsKeepHierarchyOrder) {
    // Derived shows that a look-up by a base class also finds components of classes built on it.
    struct Base : Component {};
    struct Derived : Base {};
    Scene scene;
    GameObject* a = scene.CreateObject("A");
    GameObject* b = scene.CreateObject("B");
    auto* inB = b->AddComponent<Derived>();
    auto* inA = scene.CreateObject("A1", a)->AddComponent<Base>();
    EXPECT_EQ(scene.FindFirst<Base>(), inA) << "A comes before B, whatever the creation order";
    EXPECT_EQ(scene.FindFirst<Derived>(), inB);
    // A1 is created last but sits under A, so walking the tree gives A, A1, B.
    EXPECT_EQ(scene.FindAll<Base>(), (std::vector<Base*>{inA, inB}));
    b->SetParent(a);
    EXPECT_EQ(scene.FindAll<Base>(), (std::vector<Base*>{inA, inB})) << "B is now A's second child";
    // The tree is now A, B, A1, one below the other, so B's component comes first.
    inA->gameObject().SetParent(b);
    EXPECT_EQ(scene.FindFirst<Base>(), inB) << "A1 now sits under B";
    // Hiding B also hides A1 beneath it, though A1 was not changed itself. Passing true to FindAll
    // includes hidden ones.
    b->SetActive(false);
    EXPECT_EQ(scene.FindFirst<Base>(), nullptr) << "both under a hidden object";
    EXPECT_EQ(scene.FindAll<Base>(true).size(), 2u);
    b->SetActive(true);
    // Takes away the component only. B stays in the tree and still carries A1, which is why inA
    // can be found next.
    b->RemoveComponentNow(inB);
    EXPECT_EQ(scene.FindFirst<Base>(), inA);
    EXPECT_EQ(scene.FindFirst<Derived>(), nullptr);
    // B and A1 are both below A by now, so freeing A takes the last Base component with it and the
    // index must drop it too.
    scene.DestroyImmediate(a);
    EXPECT_EQ(scene.FindFirst<Base>(), nullptr);
}

}  // namespace
