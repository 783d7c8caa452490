// Calls that would change a list while the engine walks it are stopped where engine asserts
// are compiled in (debug and sanitizer builds), with the rule named.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace eng {
namespace {

/// Runs the case's misstep from the lifecycle call it names.
class Misstep : public Component {
public:
    // Each hook is optional and skipped when empty. onCall is looked at in Start, so a case must
    // set it before the first step.
    std::function<void(Misstep&)> onUpdate, onDestroy, onCall;
    void Start() override {
        // Goes through the scheduler with no delay, so that onCall runs as a scheduled call and
        // not as part of Start. Call needs no check of its own, as it is scheduled only when
        // onCall is set.
        if (onCall) Invoke(&Misstep::Call, 0.0f);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
    void Call() { onCall(*this); }
};

class Plain : public Component {};

// `run` builds its own scene, so the whole misstep happens inside the death test's child process;
// `rule` is the pattern its error output must match.
struct Case {
    const char* name;
    std::function<void()> run;
    const char* rule;
};

Misstep* Add(Scene& scene) { return scene.CreateObject("O")->AddComponent<Misstep>(); }

const std::vector<Case> kCases = {
    {"a component steps its own scene",
     [] {
         Scene scene;
         Add(scene)->onUpdate = [](Misstep& m) { m.scene().Step(0.1f); };
         scene.Step(0.1f);
     },
     "a frame stepped from inside a frame"},
    {"a component clears its own scene",
     [] {
         Scene scene;
         Add(scene)->onUpdate = [](Misstep& m) { m.scene().Clear(); };
         scene.Step(0.1f);
     },
     "scene cleared from inside its own frame"},
    {"OnDestroy adds to its own object",
     [] {
         Scene scene;
         Misstep* m = Add(scene);
         m->onDestroy = [](Misstep& self) { self.gameObject().AddComponent<Plain>(); };
         // Destroy only queues the object. OnDestroy, and the misstep in it, comes when the step
         // below reaches the end of its frame.
         scene.Destroy(&m->gameObject());
         scene.Step(0.1f);
     },
     "component added to an object whose components are being freed"},
    {"OnDestroy removes a sibling",
     [] {
         Scene scene;
         Misstep* m = Add(scene);
         Plain* sibling = m->gameObject().AddComponent<Plain>();
         m->onDestroy = [sibling](Misstep& self) { self.gameObject().RemoveComponentNow(sibling); };
         scene.Destroy(&m->gameObject());
         scene.Step(0.1f);
     },
     "component removed while its object's components are being freed"},
    {"a scheduled call runs the due calls",
     [] {
         Scene scene;
         Add(scene)->onCall = [](Misstep& m) {
             // The time of 1e9 lies far past anything scheduled, and the callback reports each
             // owner as ready, so neither could hold a call back.
             m.scene().scheduler().RunDue(1e9, [](Handle) { return Scheduler::OwnerState::Ready; });
         };
         // The first step runs Start, which schedules the call; the second gives that call a
         // further frame to come due in.
         scene.Step(0.1f);
         scene.Step(0.1f);
     },
     "scheduled calls run from inside a scheduled call"},
    {"OnDestroy creates an object while the scene is cleared",
     [] {
         // Held by pointer so that reset() starts the teardown at a chosen point, with OnDestroy
         // running from within it.
         auto scene = std::make_unique<Scene>();
         Add(*scene)->onDestroy = [](Misstep& m) { m.scene().CreateObject("Late"); };
         scene.reset();
     },
     "object created while the scene is being cleared"},
};

TEST(Reentry, EachMisstepIsStoppedWithItsRule) {
#if !(defined(ENG_ASSERTS) && ENG_ASSERTS)
    GTEST_SKIP() << "engine asserts are compiled out of this build";
#endif
    // This style starts the test binary afresh for each death test instead of continuing from a
    // bare fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : kCases) EXPECT_DEATH(c.run(), c.rule) << c.name;
}

TEST(Reentry, NestedStepChangesNothingWhereAssertsAreOff) {
#if defined(ENG_ASSERTS) && ENG_ASSERTS
    GTEST_SKIP() << "engine asserts stop the nested step in this build";
#endif
    Scene scene;
    int nested = 0;
    Add(scene)->onUpdate = [&](Misstep& m) {
        ++nested;
        m.scene().Step(0.1f);
    };
    scene.Step(0.1f);
    // A nested step that really ran would call onUpdate again and recurse without end. One call
    // and one counted frame show that the inner Step returned without doing a frame.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(scene.time.frameCount, 1u);
}

}  // namespace
}  // namespace eng
