/*
 * Checks how the player walks, turns, falls and is pushed aside, by stepping a small world frame
 * by frame and comparing positions with sums worked out from speed, gravity and frame time. Most
 * tests let the player settle on the floor, set the joystick's direction by hand, step, then read
 * position, facing, the grounded state and the walk flag; one drags a real pointer instead. The
 * settling matters because the joystick steers and turns the player on the ground, not in the air.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Animator.h"
#include "names/SceneNames.h"

namespace player_test {
namespace {

namespace names = game::names;
// One frame at 60 a second. The per-frame sums below hold as long as the test world steps by the
// same time.
constexpr float kDt = 1.0f / 60.0f;

// The player walks at 5 units a second under a gravity of 20. The joystick is steered through
// its output: with no pointer down it leaves `direction` as set.
class WalkWorld : public PlayerWorld {
public:
    eng::CharacterController* Capsule() { return w.Get<eng::CharacterController>("Player"); }
    // Reads the animator's flag, which follows the joystick rather than actual movement: it can be
    // true in a fall and false while the player still drifts.
    bool Walking() { return w.Get<eng::Animator>("Player")->GetBool(names::PlayerWalkFlag); }
    eng::Vec3 Facing() { return PlayerObject()->transform.Forward(); }
    // The push lasts until the next call, through any number of steps.
    void Push(float x, float y) { Stick()->direction = {x, y}; }
    void Settle() { w.Step(20); }
};

TEST(PlayerControllerTest, GroundedWithTheJoystickReleasedStandsStill) {
    WalkWorld s;
    s.Settle();
    // Turns the player to -z, away from its starting +z, so a facing reset on release would show.
    s.Push(0, -1);
    s.w.Step(3);
    s.Push(0, 0);
    s.w.Step();
    eng::Vec3 at = s.PlayerPosition();
    eng::Vec3 facing = s.Facing();
    for (int f = 0; f < 60; ++f) {
        s.w.Step();
        ASSERT_TRUE(s.Capsule()->IsGrounded()) << "frame " << f;
    }
    EXPECT_NEAR(s.PlayerPosition().x, at.x, 1e-4f);
    EXPECT_NEAR(s.PlayerPosition().z, at.z, 1e-4f);
    EXPECT_NEAR(s.PlayerPosition().y, 0.0f, 0.03f);
    ExpectNear(s.Facing(), facing, 1e-5f);
    EXPECT_NEAR(facing.z, -1.0f, 1e-5f);
    // Shows that the flag exists, so the false below can't stem from a missing parameter.
    EXPECT_TRUE(s.w.Get<eng::Animator>("Player")->HasParameter(names::PlayerWalkFlag));
    EXPECT_FALSE(s.Walking());
}

class PushedTest : public ::testing::TestWithParam<eng::Vec2> {};

TEST_P(PushedTest, FacesTheWayAtOnceAndWalksAtSpeed) {
    eng::Vec2 d = GetParam();
    WalkWorld s;
    s.Settle();
    eng::Vec3 from = s.PlayerPosition();
    s.Push(d.x, d.y);
    s.w.Step();
    ExpectNear(s.Facing(), {d.x, 0, d.y}, 1e-5f);
    EXPECT_TRUE(s.Walking());
    // With the frame above this makes 60 frames, one second, so the distance equals direction
    // times speed: {-0.6, 0.8} at speed 5 gives -3 in x and 4 in z.
    s.w.Step(59);
    float speed = s.Mover()->speed;
    EXPECT_NEAR(s.PlayerPosition().x - from.x, d.x * speed, 0.02f);
    EXPECT_NEAR(s.PlayerPosition().z - from.z, d.y * speed, 0.02f);
    EXPECT_TRUE(s.Capsule()->IsGrounded());
}

INSTANTIATE_TEST_SUITE_P(Directions, PushedTest,
                         ::testing::Values(eng::Vec2{1, 0}, eng::Vec2{0, -1}, eng::Vec2{-0.6f, 0.8f},
                                           eng::Vec2{0.8f, -0.6f}),
                         [](const auto& tc) { return "Direction" + std::to_string(tc.index); });

TEST(PlayerControllerTest, AirborneStartFallsStraightDownWithoutTurning) {
    WalkWorld s;
    // Set before the first step, so the player has had no grounded frame from which to take a
    // sideways speed.
    s.PlayerObject()->transform.SetPosition({0, 8, 0});
    s.Push(1, 0);
    float fall = 0;  // downward speed, units per second
    float y = 8;
    for (int f = 0; f < 30; ++f) {
        s.w.Step();
        // Speed grows before the move: under gravity 20 the first frame reaches 0.333 units a
        // second and drops 0.0056. Thirty frames drop about 2.6 of the 8 units, so the player is
        // still in the air.
        fall += s.Mover()->gravity * kDt;
        float now = s.PlayerPosition().y;
        EXPECT_NEAR(y - now, fall * kDt, 1e-4f) << "frame " << f;
        y = now;
    }
    EXPECT_FALSE(s.Capsule()->IsGrounded());
    EXPECT_NEAR(s.PlayerPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(s.PlayerPosition().z, 0.0f, 1e-5f);
    ExpectNear(s.Facing(), {0, 0, 1}, 1e-6f);
    EXPECT_TRUE(s.Walking()) << "the flag follows the joystick in the air too";
}

TEST(PlayerControllerTest, InTheAirTheJoystickNeitherSteersNorTurns) {
    WalkWorld s;
    s.Settle();
    s.Push(1, 0);
    s.w.Step(10);
    // Lifted off the ground: the frame that follows still walks on the last grounded flag.
    eng::Vec3 p = s.PlayerPosition();
    s.PlayerObject()->transform.SetPosition({p.x, 6, p.z});
    s.w.Step();
    ASSERT_FALSE(s.Capsule()->IsGrounded());
    s.Push(0, 1);
    eng::Vec3 last = s.PlayerPosition();
    for (int f = 0; f < 20; ++f) {
        // Neither the push to +z nor this release changes the drift of 5 / 60 = 0.083 a frame
        // along x; the walk flag alone goes out.
        if (f == 10) s.Push(0, 0);
        s.w.Step();
        eng::Vec3 now = s.PlayerPosition();
        EXPECT_NEAR(now.x - last.x, s.Mover()->speed * kDt, 1e-4f) << "frame " << f;
        EXPECT_NEAR(now.z, last.z, 1e-5f) << "frame " << f;
        EXPECT_LT(now.y, last.y);
        EXPECT_EQ(s.Walking(), f < 10);
        last = now;
    }
    ExpectNear(s.Facing(), {1, 0, 0}, 1e-5f);
}

TEST(PlayerControllerTest, SidePushGoesToWorldRightWhateverTheFacingUntilAWall) {
    WalkWorld s;
    s.Settle();
    // Facing -x, the player's own right lies along z, so a shift along +x proves that the push
    // uses the world's axes.
    s.Push(-1, 0);
    s.w.Step(2);
    s.Push(0, 0);
    s.w.Step(2);
    eng::Vec3 at = s.PlayerPosition();
    s.Mover()->SidePos();
    ExpectNear(s.PlayerPosition(), at + eng::Vec3{2.5f, 0, 0}, 1e-4f);
    ExpectNear(s.Facing(), {-1, 0, 0}, 1e-5f);
    // Nor does it leave any speed behind.
    s.w.Step(30);
    EXPECT_NEAR(s.PlayerPosition().x, at.x + 2.5f, 1e-4f);

    // The wall's face is at x = 5.8; the capsule's radius is 0.45.
    s.PlaceOnFloor({4.5f, 0, 20});
    s.w.Step(5);
    // Unhindered, the push would end at 4.5 + 2.5 = 7. The wall stops the capsule's centre at 5.8
    // - 0.45 = 5.35.
    s.Mover()->SidePos();
    EXPECT_GT(s.PlayerPosition().x, 5.2f);
    EXPECT_LE(s.PlayerPosition().x, 5.8f - 0.45f + 1e-3f);
}

TEST(PlayerControllerTest, AnEasedSidePushGlidesTheSameWayAndDistance) {
    WalkWorld s;
    s.Settle();
    s.Mover()->sidePushSeconds = 0.3f;
    eng::Vec3 at = s.PlayerPosition();
    s.Mover()->SidePos();
    EXPECT_NEAR(s.PlayerPosition().x, at.x, 1e-5f) << "nothing moves at once";
    float last = at.x;
    // 0.3 seconds are 18 frames, about 0.14 units each on average; the ten frames after the loop
    // show that the glide neither goes on nor springs back.
    for (int f = 0; f < 18; ++f) {
        s.w.Step();
        float x = s.PlayerPosition().x;
        EXPECT_GT(x, last) << "frame " << f;
        EXPECT_LT(x - last, 0.5f) << "no jump, frame " << f;
        last = x;
    }
    EXPECT_NEAR(s.PlayerPosition().x, at.x + 2.5f, 1e-3f);
    s.w.Step(10);
    EXPECT_NEAR(s.PlayerPosition().x, at.x + 2.5f, 1e-3f);
    EXPECT_NEAR(s.PlayerPosition().z, at.z, 1e-4f);
}

TEST(PlayerControllerTest, DraggingTheJoystickWalksThePlayer) {
    WalkWorld s;
    s.Settle();
    eng::Vec3 from = s.PlayerPosition();
    s.w.Down(360, 400);
    s.w.Step();
    s.w.Move(360, 480);  // screen up is world forward
    // One step more than the 30 frames counted below, to let the drag take effect. The tolerance
    // of 0.2 covers two frames of walking, 0.167.
    s.w.Step(31);
    EXPECT_NEAR(s.PlayerPosition().z - from.z, s.Mover()->speed * 30 * kDt, 0.2f);
    EXPECT_NEAR(s.PlayerPosition().x, from.x, 1e-3f);
    s.w.Up();
    s.w.Step(2);
    EXPECT_FALSE(s.Walking());
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// Walking off the floor: without a reset depth the player falls for good (the plain rule); with
// one it is put back at its start point once it has fallen that far.
TEST(PlayerControllerTest, AFallBelowTheFloorPutsThePlayerBackAtItsStartOnlyWhenAsked) {
    for (float depth : {0.0f, 3.0f}) {
        SCOPED_TRACE(depth);
        WalkWorld s;
        s.Mover()->fallResetDepth = depth;
        s.PlaceOnFloor({15, 0, 5});
        s.w.Step();
        eng::Vec3 start = s.PlayerPosition();
        s.Push(1, 0);
        float lowest = 0;
        bool backAtStart = false;
        for (int f = 0; f < 60 * 4; ++f) {
            s.w.Step();
            lowest = std::min(lowest, s.PlayerPosition().y);
            // Near the start by x alone would hold in the first frames too; `lowest` keeps the
            // deepest point, so the pair means that the player fell and then returned.
            if (s.PlayerPosition().x < 15.5f && lowest < -1) backAtStart = true;
        }
        if (depth == 0) {
            EXPECT_LT(s.PlayerPosition().y, -20.0f) << "still falling";
            EXPECT_FALSE(backAtStart);
        } else {
            EXPECT_TRUE(backAtStart);
            // A fall of 3 units under gravity 20 ends near 11 units a second, about 0.18 a frame,
            // well within the slack of 1.
            EXPECT_GT(lowest, start.y - depth - 1.0f) << "caught within a frame of the reset depth";
            // Released first, or the 30 frames would carry the player up to 2.5 units on, perhaps
            // off the floor again.
            s.Push(0, 0);
            s.w.Step(30);
            EXPECT_NEAR(s.PlayerPosition().y, start.y, 0.05f) << "standing on the floor again";
            EXPECT_LT(s.PlayerPosition().x, 20.0f);
        }
    }
}

}  // namespace
}  // namespace player_test
