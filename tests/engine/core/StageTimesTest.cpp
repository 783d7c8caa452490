#include "engine/core/StageTimes.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"

namespace eng {
namespace {

// Which stages run how often in frames of a scene with nothing in it: the fixed steps and
// physics once per fixed step, the rest once a frame, and nothing without times to add to.
TEST(StageTimes, EachStageRunsAsOftenAsTheFrameCallsItAndNoneWhenOff) {
    Scene scene;
    scene.time.fixedDeltaTime = 0.02;
    scene.Step(0.05f);  // off: nothing is counted anywhere
    StageTimes times;
    scene.SetStageTimes(&times);
    scene.Step(0.05f);  // 0.01 left over + 0.05: three fixed steps
    const std::pair<TimedStage, uint64_t> expected[] = {
        {TimedStage::FixedSteps, 3}, {TimedStage::Physics, 3},  {TimedStage::Update, 2},
        {TimedStage::Scheduled, 1},  {TimedStage::Hud, 1},      {TimedStage::Navigation, 1},
        {TimedStage::Tweens, 1},     {TimedStage::LateUpdate, 1}, {TimedStage::EndOfFrame, 1},
        {TimedStage::Input, 0},      {TimedStage::RenderList, 0}, {TimedStage::Store, 0},
    };
    for (auto [stage, runs] : expected) {
        EXPECT_EQ(times.Runs(stage), runs) << TimedStageName(stage);
        if (runs == 0) {
            EXPECT_EQ(times.Seconds(stage), 0.0) << TimedStageName(stage);
        }
    }
    scene.SetStageTimes(nullptr);
    scene.Step(0.05f);
    EXPECT_EQ(times.Runs(TimedStage::LateUpdate), 1u) << "off again";
}

}  // namespace
}  // namespace eng
