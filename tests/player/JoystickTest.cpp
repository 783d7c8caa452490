#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "PlayerWorld.h"

namespace player_test {
namespace {

// The base is 220 pixels wide with range 0.5: the knob travels at most 110 pixels.
constexpr float kRadius = 110;

class StickWorld : public PlayerWorld {
public:
    StickWorld() { w.Step(); }

    eng::Vec3 Base() { return w.Object("HUD/JoystickBase")->transform.Position(); }
    eng::Vec3 Knob() { return w.Object("HUD/JoystickKnob")->transform.Position(); }
    bool BaseShown() { return w.Object("HUD/JoystickBase")->ActiveSelf(); }
    bool KnobShown() { return w.Object("HUD/JoystickKnob")->ActiveSelf(); }
    eng::Vec2 Direction() { return Stick()->direction; }
};

void ExpectDirection(eng::Vec2 d, float x, float y, float tolerance = 1e-5f) {
    EXPECT_NEAR(d.x, x, tolerance);
    EXPECT_NEAR(d.y, y, tolerance);
}

TEST(JoystickTest, HiddenWhileUntouchedAndThePressFrameNeverChangesDirection) {
    StickWorld s;
    s.w.Step(5);
    EXPECT_FALSE(s.BaseShown());
    EXPECT_FALSE(s.KnobShown());
    ExpectDirection(s.Direction(), 0, 0, 0);

    s.w.Down(300, 300);
    s.w.Step();
    EXPECT_TRUE(s.BaseShown() && s.KnobShown());
    ExpectNear(s.Base(), {300, 300, 0});
    ExpectNear(s.Knob(), {300, 300, 0});
    ExpectDirection(s.Direction(), 0, 0, 0);
    s.w.Move(350, 300);
    s.w.Step();
    ExpectDirection(s.Direction(), 1, 0);

    // Release: hidden and zero in the same frame.
    s.w.Up();
    s.w.Step();
    EXPECT_FALSE(s.BaseShown());
    EXPECT_FALSE(s.KnobShown());
    ExpectDirection(s.Direction(), 0, 0, 0);
    s.w.Step(3);
    ExpectDirection(s.Direction(), 0, 0, 0);

    // The next press starts where it lands, and the direction first changes a frame later.
    s.w.Down(500, 700);
    s.w.Step();
    ExpectNear(s.Base(), {500, 700, 0});
    ExpectDirection(s.Direction(), 0, 0, 0);
    s.w.Move(500, 760);
    s.w.Step();
    ExpectDirection(s.Direction(), 0, 1);
}

TEST(JoystickTest, PointerHeldInsideTheCircleCarriesTheKnob) {
    const eng::Vec2 offsets[] = {{50, 40}, {-30, -70}, {0, kRadius - 1}, {-80, 0}};
    for (eng::Vec2 o : offsets) {
        StickWorld s;
        s.w.Down(300, 300);
        s.w.Step();
        s.w.Move(300 + o.x, 300 + o.y);
        s.w.Step();
        ExpectNear(s.Knob(), {300 + o.x, 300 + o.y, 0});
        ExpectNear(s.Base(), {300, 300, 0});
        float len = std::hypot(o.x, o.y);
        ExpectDirection(s.Direction(), o.x / len, o.y / len);
    }
}

TEST(JoystickTest, PointerHeldOnTheBaseGivesZeroWithTheImagesShown) {
    StickWorld s;
    s.w.Down(300, 300);
    s.w.Step();
    s.w.Step();
    ExpectDirection(s.Direction(), 0, 0, 0);
    s.w.Move(350, 300);
    s.w.Step();
    ExpectDirection(s.Direction(), 1, 0);
    s.w.Move(300, 300);
    s.w.Step();
    ExpectDirection(s.Direction(), 0, 0, 0);
    EXPECT_TRUE(s.BaseShown() && s.KnobShown());
}

TEST(JoystickTest, FixedJoystickKeepsItsBaseAndStopsTheKnobOnTheRim) {
    StickWorld s;
    s.Stick()->fixedJoystick = true;
    s.w.Down(400, 600);
    s.w.Step();
    s.w.Move(800, 600);
    s.w.Step();
    ExpectNear(s.Knob(), {400 + kRadius, 600, 0});
    ExpectNear(s.Base(), {400, 600, 0});
    ExpectDirection(s.Direction(), 1, 0);
    s.w.Move(400 - 300, 600 - 400);  // 500 away along (-0.6, -0.8)
    s.w.Step();
    ExpectNear(s.Knob(), {400 - 0.6f * kRadius, 600 - 0.8f * kRadius, 0}, 1e-3f);
    ExpectNear(s.Base(), {400, 600, 0});
    ExpectDirection(s.Direction(), -0.6f, -0.8f);
}

struct DragCase {
    eng::Vec2 u;      // unit vector from the base toward the pointer
    float d;          // pointer distance from the base at the start of the frame
    float sign;       // direction = sign * u in that frame (0: zero)
};

class FloatingDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(FloatingDragTest, BaseFollowsThePointerPastTheRim) {
    const DragCase& c = GetParam();
    StickWorld s;
    s.w.Down(300, 300);
    s.w.Step();
    eng::Vec3 b0{300, 300, 0}, u{c.u.x, c.u.y, 0};
    eng::Vec3 pointer = b0 + u * c.d;
    s.w.Move(pointer.x, pointer.y);
    s.w.Step();
    // The base moves d - r toward the pointer and ends r from it; the knob stays on the rim
    // found before the move.
    ExpectNear(s.Base(), b0 + u * (c.d - kRadius), 1e-3f);
    ExpectNear(s.Knob(), b0 + u * kRadius, 1e-3f);
    ExpectDirection(s.Direction(), c.sign * c.u.x, c.sign * c.u.y, 1e-4f);

    // Next frame, the pointer still: the knob is under it, r from the base.
    s.w.Step();
    ExpectNear(s.Knob(), pointer, 1e-3f);
    EXPECT_NEAR(std::sqrt((s.Knob() - s.Base()).SqrLength()), kRadius, 1e-3f);
    ExpectDirection(s.Direction(), c.u.x, c.u.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Distances, FloatingDragTest,
                         ::testing::Values(DragCase{{1, 0}, 150, 1}, DragCase{{0.6f, 0.8f}, 150, 1},
                                           DragCase{{1, 0}, 2 * kRadius, 0}, DragCase{{1, 0}, 300, -1},
                                           DragCase{{0.6f, 0.8f}, 300, -1}, DragCase{{-1, 0}, 250, -1}),
                         [](const auto& tc) {
                             return "At" + std::to_string(static_cast<int>(tc.param.d)) + "_" +
                                    std::to_string(tc.index);
                         });

TEST(JoystickTest, PressAndReleaseInOneFrame) {
    // Release and a new press in one frame, while dragging: the press wins, direction is kept.
    {
        StickWorld s;
        s.w.Down(300, 300);
        s.w.Step();
        s.w.Move(400, 300);
        s.w.Step();
        ExpectDirection(s.Direction(), 1, 0);
        s.w.Up();
        s.w.Down(600, 600);
        s.w.Step();
        EXPECT_TRUE(s.BaseShown() && s.KnobShown());
        ExpectNear(s.Base(), {600, 600, 0});
        ExpectDirection(s.Direction(), 1, 0);
    }
    // A tap (press then release in one frame): the input layer hands the release to the next
    // frame, so the ring shows for one frame and hides again.
    {
        StickWorld s;
        s.w.Down(300, 300);
        s.w.Up();
        s.w.Step();
        EXPECT_TRUE(s.BaseShown() && s.KnobShown());
        ExpectDirection(s.Direction(), 0, 0, 0);
        s.w.Step();
        EXPECT_FALSE(s.BaseShown() || s.KnobShown());
        ExpectDirection(s.Direction(), 0, 0, 0);
        s.w.Step(5);
        EXPECT_FALSE(s.BaseShown() || s.KnobShown());
    }
}

}  // namespace
}  // namespace player_test
