#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace dining_test {
namespace {

using testing_support::TestWorld;

// The door at (10, 0, 0) opens its leaf to yaw 100 and closes it to 0.
class DoorWorld {
public:
    DoorWorld() : w(testing_support::Fixture("fixtures/pile_door.json")) { w.Step(); }

    float LeafYaw() {
        float y = w.Object("Door/Hinge")->transform.LocalEulerAngles().y;
        return y > 180.0f ? y - 360.0f : y;
    }
    void Into(const std::string& who) { w.Object(who)->transform.SetPosition({10, 0, 0}); }
    void Out(const std::string& who) { w.Object(who)->transform.SetPosition({30, 0, -10}); }

    /// Steps `frames` frames; false when the leaf ever turned away from `goal` in one of them.
    bool KeepsHeadingFor(float goal, int frames) {
        float gap = std::fabs(LeafYaw() - goal);
        for (int i = 0; i < frames; ++i) {
            w.Step();
            float now = std::fabs(LeafYaw() - goal);
            if (now > gap + 1e-4f) return false;
            gap = now;
        }
        return true;
    }

    TestWorld w;
};

struct OpenerCase {
    const char* object;
    bool opens;
};

class DoorOpenerTest : public ::testing::TestWithParam<OpenerCase> {};

TEST_P(DoorOpenerTest, ObjectStayingInTheDoorwayOpensItOnlyWithAnOpeningTag) {
    DoorWorld d;
    d.Into(GetParam().object);
    if (GetParam().opens) {
        EXPECT_TRUE(d.KeepsHeadingFor(100, 4 * 60));
        EXPECT_NEAR(d.LeafYaw(), 100.0f, 0.5f);
    } else {
        d.w.StepSeconds(2);
        EXPECT_NEAR(d.LeafYaw(), 0.0f, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Tags, DoorOpenerTest,
                         ::testing::Values(OpenerCase{"CarrierA", true}, OpenerCase{"Opener", true},
                                           OpenerCase{"Stranger", false}),
                         [](const auto& tc) { return std::string(tc.param.object); });

TEST(DoorTest, LastOpenerLeavingClosesTheLeafInOneSecond) {
    DoorWorld d;
    d.Into("CarrierA");
    d.w.StepSeconds(3);
    d.Out("CarrierA");
    d.w.Step(2);  // the exit is seen by the next physics step
    float start = d.LeafYaw();
    ASSERT_GT(start, 90.0f);
    d.w.StepSeconds(0.5);
    EXPECT_LT(d.LeafYaw(), start - 10.0f);
    EXPECT_GT(d.LeafYaw(), 1.0f);
    d.w.StepSeconds(0.5);
    EXPECT_NEAR(d.LeafYaw(), 0.0f, 0.01f);
}

TEST(DoorTest, OneOfTwoCarriersLeavingKeepsTheLeafHeadingForStart) {
    DoorWorld d;
    d.Into("CarrierA");
    d.Into("CarrierB");
    d.w.StepSeconds(1);
    d.Out("CarrierA");
    // The step that sees the exit starts a turn toward end and then, for the carrier still
    // inside, a newer one toward start. The newer one takes its start angle when first stepped,
    // after the older one has stepped in that frame, so the leaf may give way for that frame.
    d.w.Step(2);
    EXPECT_GT(d.LeafYaw(), 90.0f);
    EXPECT_TRUE(d.KeepsHeadingFor(100, 90));
    EXPECT_NEAR(d.LeafYaw(), 100.0f, 2.0f);
}

}  // namespace
}  // namespace dining_test
