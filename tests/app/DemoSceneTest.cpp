#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/runtime/Patrol.h"
#include "engine/scene/StateDump.h"
#include "tests/support/TestWorld.h"

using namespace testing_support;

namespace {

// The demonstration scene uses engine components only: a spinning pillar and a walker that
// patrols between two waypoints around it on the baked surface.
TEST(DemoSceneTest, PillarSpinsAndWalkerPatrolsAroundIt) {
    TestWorld w(Source("scenes/demo.json"));
    w.StepSeconds(2.0);
    float yaw = w.Object("Pillar")->transform.EulerAngles().y;
    EXPECT_NEAR(yaw, 90.0f, 1.5f) << "45 degrees a second";
    auto* patrol = w.Get<eng::Patrol>("Walker");
    ASSERT_NE(patrol, nullptr);
    float closest = 1e9f;
    ASSERT_TRUE(w.StepUntil(
        [&] {
            eng::Vec3 p = w.Object("Walker")->transform.Position();
            closest = std::min(closest, std::sqrt(p.x * p.x + p.z * p.z));
            return patrol->laps >= 2;
        },
        20.0));
    EXPECT_GT(closest, 1.3f) << "the walk keeps clear of the 2-unit pillar";
    nlohmann::json dump = eng::DumpSceneState(w.scene());
    EXPECT_EQ(dump["objects"].size(), 6u);
}

}  // namespace
