/*
 * Checks delayed and repeating calls, routines and the seeded random range, using real scenes
 * stepped at 60 frames a second. A Ticker counts the calls it gets from the scheduler, and the
 * tests step the scene past the due times and read the counters. No clock is waited on: time moves
 * only through the steps.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"

using namespace eng;

namespace {

class Ticker : public Component {
public:
    int ticks = 0;
    int shots = 0;
    int limit = -1;
    std::vector<double> tickTimes;
    // Once `limit` is reached, the call destroys its own object from inside the scheduler's run; a
    // negative limit switches this off.
    void Tick() {
        ++ticks;
        tickTimes.push_back(scene().time.time);
        if (limit >= 0 && ticks >= limit) scene().Destroy(&gameObject());
    }
    void Shot() { ++shots; }
};

constexpr float kDt = 1 / 60.f;

void StepSeconds(Scene& s, double seconds) {
    // Adding 0.5 rounds to the nearest frame. As a float, 1/60 is slightly too large, so 0.45 s
    // divides to just under 27 and plain truncation would give 26.
    int frames = static_cast<int>(seconds / kDt + 0.5);
    for (int i = 0; i < frames; ++i) s.Step(kDt);
}

TEST(SchedulerTest, OneShotRunsOnceAfterItsDelay) {
    Scene scene;
    auto* t = scene.CreateObject("T")->AddComponent<Ticker>();
    t->Invoke(&Ticker::Shot, 0.5f);
    // 27 frames reach 0.45 s, before the 0.5 s delay; the next 6 reach 0.55 s, past it.
    StepSeconds(scene, 0.45);
    EXPECT_EQ(t->shots, 0);
    StepSeconds(scene, 0.1);
    EXPECT_EQ(t->shots, 1);
    StepSeconds(scene, 2);
    EXPECT_EQ(t->shots, 1);
}

TEST(SchedulerTest, RepeatingCatchesUpWhenPeriodIsShorterThanAFrame) {
    Scene scene;
    auto* t = scene.CreateObject("T")->AddComponent<Ticker>();
    t->InvokeRepeating(&Ticker::Tick, 0.1f, 0.01f);
    StepSeconds(scene, 1.1);
    // Due at 0.10, 0.11, ... up to 1.10: 101 calls regardless of the frame rate.
    EXPECT_NEAR(t->ticks, 101, 1);
    // Equal times are accepted, since a frame of 16.7 ms can hold two calls that are 10 ms apart.
    for (size_t i = 1; i < t->tickTimes.size(); ++i) EXPECT_GE(t->tickTimes[i], t->tickTimes[i - 1]);
}

TEST(SchedulerTest, CancelDropsEveryPendingCallOfThatMethodOnly) {
    Scene scene;
    auto* t = scene.CreateObject("T")->AddComponent<Ticker>();
    t->Invoke(&Ticker::Shot, 0.2f);
    t->Invoke(&Ticker::Shot, 0.4f);
    t->InvokeRepeating(&Ticker::Tick, 0.1f, 0.1f);
    EXPECT_TRUE(t->IsInvoking(&Ticker::Shot));
    t->CancelInvoke(&Ticker::Shot);
    EXPECT_FALSE(t->IsInvoking(&Ticker::Shot));
    StepSeconds(scene, 1.0);
    EXPECT_EQ(t->shots, 0);
    // About ten calls fall due in the second; the loose bound only has to show that the repeating
    // call outlived the cancel.
    EXPECT_GT(t->ticks, 5);
}

TEST(SchedulerTest, SchedulingAgainNeverCancels) {
    Scene scene;
    auto* t = scene.CreateObject("T")->AddComponent<Ticker>();
    t->Invoke(&Ticker::Shot, 0.2f);
    t->Invoke(&Ticker::Shot, 0.3f);
    StepSeconds(scene, 1.0);
    EXPECT_EQ(t->shots, 2);
}

TEST(SchedulerTest, DestroyDropsPendingCallsEvenWithinOneCatchUp) {
    Scene scene;
    auto* t = scene.CreateObject("T")->AddComponent<Ticker>();
    t->limit = 3;
    Ref<Ticker> ref(t);
    t->InvokeRepeating(&Ticker::Tick, 0.0f, 0.001f);  // about 16 due in the first frame
    t->Invoke(&Ticker::Shot, 0.5f);
    // Leaves the frame open, so the destroyed object can still be reached through its handle and
    // its count read before EndFrame frees it.
    scene.StepLogic(kDt);
    ASSERT_TRUE(ref);
    EXPECT_EQ(t->ticks, 3) << "the call that destroyed its object was the last";
    scene.EndFrame();
    EXPECT_FALSE(ref);
    StepSeconds(scene, 1.0);
    // Both the repeating call and the Shot due at 0.5 s must be gone from the queue, not merely
    // passed over.
    EXPECT_EQ(scene.scheduler().Size(), 0u);
}

TEST(SchedulerTest, RoutineRunsFirstStepAtOnceAndEndsNextFrame) {
    Scene scene;
    auto* t = scene.CreateObject("T")->AddComponent<Ticker>();
    int steps = 0;
    // The routine goes on while it returns true: the first run gives 1 < 2 and continues, the
    // second gives 2 < 2 and ends it.
    t->StartRoutine([&] { return ++steps < 2; });
    EXPECT_EQ(steps, 1);
    scene.Step(kDt);
    EXPECT_EQ(steps, 2);
    scene.Step(kDt);
    EXPECT_EQ(steps, 2);
}

TEST(SchedulerTest, RandomRangeIsHalfOpenAndSeeded) {
    Random a(42), b(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int x = a.Range(3, 7);
        // Each draw from `a` is matched by one from `b`, which keeps the two generators in step.
        EXPECT_EQ(x, b.Range(3, 7));
        ASSERT_GE(x, 3);
        ASSERT_LT(x, 7);
        sawLow |= x == 3;
        // The top value is 6, as 7 is left out. With four possible values, 2000 draws make missing
        // either end practically impossible.
        sawHigh |= x == 6;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(a.Range(5, 5), 5) << "empty range gives low";
}

}  // namespace
