/*
 * Checks where the camera ends up and what it shows: following a target, fitting a sprite to the
 * screen, keeping inside the open floors and looking at a point for a while. Each test moves
 * objects in a fixture, steps the world and then reads the camera's transform or size. The bounds
 * tests instead cast rays from the screen's edges to the ground, so they check what is seen and
 * not how the camera was placed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Reflect.h"
#include "player/CameraFollow.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::Fixture;
using testing_support::TestWorld;

const std::string kScene = Fixture("fixtures/camera.json");

// Runs one frame on construction, so the tests start from a camera that has already updated once.
struct Follow {
    Follow() : w(kScene) { w.Step(); }
    eng::GameObject& Camera() { return *w.ById("camera"); }
    eng::GameObject& Target() { return *w.ById("target"); }
    // Reads the field through the reflection registry, by name. Both the type and the field must
    // stay registered under these names, as the lookups are used without a null check.
    nlohmann::json Velocity() {
        auto* follow = Camera().GetComponent<game::CameraFollow>();
        nlohmann::json out;
        eng::Registry::Instance().Find("CameraFollow")->FindField("smoothVelocity")->dump(*follow, out);
        return out;
    }
    TestWorld w;
};

// Position never passes the goal on any axis, starting from one side of it.
bool Between(float from, float at, float to) { return from <= to ? from <= at && at <= to : to <= at && at <= from; }

TEST(CameraFollow, ApproachesAJumpingTargetWithoutOvershootAndStopsExactlyOnTheGoal) {
    Follow f;
    const eng::Quat rotation = f.Camera().transform.Rotation();
    f.Target().transform.SetPosition({20, 1, 6});
    const eng::Vec3 goal{20, 15, -2};  // height 14 above, distance 8 behind along -z
    eng::Vec3 prev = f.Camera().transform.Position();
    bool arrived = false;
    for (int i = 0; i < 240 && !arrived; ++i) {
        f.w.Step();
        eng::Vec3 p = f.Camera().transform.Position();
        // The lower end is the previous frame's position, not the starting one, so a step back
        // fails just as a step past the goal does.
        ASSERT_TRUE(Between(prev.x, p.x, goal.x) && Between(prev.y, p.y, goal.y) && Between(prev.z, p.z, goal.z))
            << "frame " << i << " moved away from or past the goal";
        EXPECT_EQ(f.Camera().transform.Rotation(), rotation);
        // Exact equality on purpose: easing alone could creep closer for ever, so the follower has
        // to put itself on the goal within the 240 frames.
        arrived = p.x == goal.x && p.y == goal.y && p.z == goal.z;
        if (i == 5) {
            EXPECT_GT((p - goal).Length(), 5.0f) << "it eases in, it does not jump";
        }
        prev = p;
    }
    ASSERT_TRUE(arrived) << "never settled on the goal";
    // Leftover velocity would move the camera off the goal again; the 30 further frames confirm
    // that it rests.
    EXPECT_EQ(f.Velocity(), nlohmann::json::array({0.0, 0.0, 0.0}));
    f.w.Step(30);
    EXPECT_EQ(f.Camera().transform.Position(), goal);
    EXPECT_EQ(f.Camera().transform.Rotation(), rotation);
}

TEST(CameraFollow, ADestroyedTargetLeavesTheCameraWhereItIs) {
    Follow f;
    f.Target().transform.SetPosition({-10, 0, 10});
    f.w.Step(5);
    // Destroyed five frames into the move, so the camera has to stop where it is instead of
    // finishing the trip or reading the lost target.
    f.w.scene().Destroy(&f.Target());
    eng::Vec3 at = f.Camera().transform.Position();
    f.w.Step(30);
    EXPECT_EQ(f.w.ById("target"), nullptr);
    EXPECT_EQ(f.Camera().transform.Position(), at);
}

TEST(CameraScript, TheFloorSpriteFitsTheScreenWhateverItsShape) {
    struct Case {
        const char* name;
        int width, height;
        eng::Vec3 rinkScale;  // the sprite is 13 x 10 before scaling
        float size;
    } cases[] = {
        {"portrait phone: fit the width", 720, 1280, {1, 1, 1}, 13.0f / (2 * (720.0f / 1280.0f))},
        {"same shape as the sprite: fit the height", 1300, 1000, {1, 1, 1}, 5.0f},
        {"wide screen: fit the height", 1920, 1080, {1, 1, 1}, 5.0f},
        {"wide screen, wider sprite: fit the width", 1920, 1080, {2, 1, 1}, 26.0f / (2 * (1920.0f / 1080.0f))},
        {"taller sprite", 1080, 1920, {1, 3, 1}, 15.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(kScene);
        w.engine->GetInput().SetScreenSize(c.width, c.height);
        w.ById("rink")->transform.SetLocalScale(c.rinkScale);
        w.Step();
        EXPECT_NEAR(w.ById("camera")->GetComponent<eng::Camera>()->orthographicSize, c.size, 1e-4f);
    }
}

}  // namespace

namespace {

// Where the screen's left and right edges (at mid height) and its bottom and top meet the ground.
struct GroundView {
    float left, right, bottom, top;
};
// Follows each pixel's ray to the plane y = 0, at t = -origin.y / direction.y, so the ray must not
// run level with the ground. Pixel y counts up from the bottom of the screen, and the 720 x 1280
// here has to match the world's own screen size.
GroundView SeenGround(TestWorld& w) {
    const eng::Camera& cam = *w.ById("camera")->GetComponent<eng::Camera>();
    auto ground = [&](eng::Vec2 pixel) {
        eng::Camera::Ray r = cam.ScreenPointToRay(pixel, 720, 1280);
        return r.origin + r.direction * (-r.origin.y / r.direction.y);
    };
    return {ground({0, 640}).x, ground({720, 640}).x, ground({360, 0}).z, ground({360, 1280}).z};
}

// The case at the far left puts the left edge on -7, so the right one is at -7 + 13.5 = 6.5. One
// floor leaves 0.5 to spare, so the centre can move 0.25 either way and a target at 0.1 is still
// followed exactly. The second floor extends the right limit to 21, and the left edge is then 21 -
// 13.5 = 7.5.
TEST(CameraFollow, WithBoundsTheViewStaysOnTheOpenFloorsOrCentresOnThem) {
    TestWorld w(Fixture("fixtures/camera_bounds.json"));
    eng::GameObject& target = *w.ById("target");
    struct Case {
        const char* name;
        bool secondFloor;
        eng::Vec3 target;
        float left, right;  // expected ground x at the screen's edges
    };
    // The view is 2 x 12 x 720 / 1280 = 13.5 units wide; one floor is 14 (x -7..7), two are 28.
    const Case cases[] = {
        {"far left", false, {-30, 0, 0}, -7, 6.5f},
        {"far right", false, {30, 0, 0}, -6.5f, 7},
        {"inside", false, {0.1f, 0, 0}, -6.65f, 6.85f},
        {"far right with the second floor", true, {30, 0, 0}, 7.5f, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.ById("floor-b")->SetActive(c.secondFloor);
        target.transform.SetPosition(c.target);
        // The cases share one world, so this must be long enough for the camera to settle from
        // wherever the case before left it.
        w.StepSeconds(2);
        GroundView v = SeenGround(w);
        EXPECT_NEAR(v.left, c.left, 1e-3f);
        EXPECT_NEAR(v.right, c.right, 1e-3f);
        // The view is deeper than the floor (16): it is centred on it along z.
        EXPECT_NEAR((v.bottom + v.top) / 2, 0, 1e-3f);
    }
}

TEST(CameraFollow, TheBoundsFollowFloorsThatMoveOrChangeTheirMesh) {
    TestWorld w(Fixture("fixtures/camera_bounds.json"));
    w.ById("target")->transform.SetPosition({60, 0, 0});
    w.ById("floor-b")->SetActive(true);
    w.StepSeconds(2);
    struct Case {
        const char* name;
        std::function<void(TestWorld&)> change;
        float right;  // expected ground x at the screen's right edge, the view held at the far right
    };
    // The changes add up, so their order matters. The second floor is 14 wide: centred on 18 it
    // ends at 18 + 7 = 25, and with its vertices doubled at 18 + 14 = 32. Turning off the first
    // floor leaves that right end alone; swapping the two brings it back to 7.
    const Case cases[] = {
        {"the second floor moved 4 to the right", [](TestWorld& t) { t.ById("floor-b")->transform.SetPosition({18, -0.5f, 0}); }, 25},
        {"its own mesh stretched to twice the width in place",
         [](TestWorld& t) {
             // Edits the vertices in the mesh and leaves the transform alone, so bounds remembered
             // from an earlier frame or checked against the transform alone would miss it.
             for (eng::Vec3& v : t.ById("floor-b")->GetComponent<eng::MeshFilter>()->GetMesh().vertices) v.x *= 2;
         },
         32},
        {"the first floor turned off as well", [](TestWorld& t) { t.ById("floor-a")->SetActive(false); }, 32},
        {"the second floor turned off, the first on", [](TestWorld& t) {
             t.ById("floor-b")->SetActive(false);
             t.ById("floor-a")->SetActive(true);
         }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(w);
        w.StepSeconds(2);
        GroundView v = SeenGround(w);
        EXPECT_NEAR(v.right, c.right, 1e-3f);
        // Guards against reaching the right edge by changing the zoom: the view must keep its
        // width.
        EXPECT_NEAR(v.right - v.left, 13.5f, 1e-3f);
    }
}

TEST(CameraFollow, ShowPointLooksThereForAMomentThenFollowsAgain) {
    TestWorld w(Fixture("fixtures/camera_bounds.json"));
    // With both floors open the bounds run from -7 to 21. A view centred on 14 covers 7.25 to
    // 20.75, so the clamp does not get in the way.
    w.ById("floor-b")->SetActive(true);
    w.StepSeconds(1);
    auto* follow = w.ById("camera")->GetComponent<game::CameraFollow>();
    follow->ShowPoint({14, 0, 0}, 1.0f);
    // Still inside the one second asked for, so the camera must have arrived by now. The second
    // look, at 2.4 s, leaves it 1.4 s to return.
    w.StepSeconds(0.9);
    EXPECT_NEAR((SeenGround(w).left + SeenGround(w).right) / 2, 14, 0.05f);
    w.StepSeconds(1.5);
    EXPECT_NEAR((SeenGround(w).left + SeenGround(w).right) / 2, 0, 0.05f) << "back on the target";
}

}  // namespace
