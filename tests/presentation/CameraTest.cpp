#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "player/CameraFollow.h"
#include "tests/support/TestWorld.h"

namespace {

using testing_support::Fixture;
using testing_support::TestWorld;

const std::string kScene = Fixture("fixtures/camera.json");

struct Follow {
    Follow() : w(kScene) { w.Step(); }
    eng::GameObject& Camera() { return *w.ById("camera"); }
    eng::GameObject& Target() { return *w.ById("target"); }
    nlohmann::json Velocity() {
        auto* follow = Camera().GetComponent<game::CameraFollow>();
        return eng::Registry::Instance().Find("CameraFollow")->FindField("smoothVelocity")->dump(*follow);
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
        ASSERT_TRUE(Between(prev.x, p.x, goal.x) && Between(prev.y, p.y, goal.y) && Between(prev.z, p.z, goal.z))
            << "frame " << i << " moved away from or past the goal";
        EXPECT_EQ(f.Camera().transform.Rotation(), rotation);
        arrived = p.x == goal.x && p.y == goal.y && p.z == goal.z;
        if (i == 5) {
            EXPECT_GT((p - goal).Length(), 5.0f) << "it eases in, it does not jump";
        }
        prev = p;
    }
    ASSERT_TRUE(arrived) << "never settled on the goal";
    EXPECT_EQ(f.Velocity(), nlohmann::json::array({0.0, 0.0, 0.0}));
    f.w.Step(30);
    EXPECT_EQ(f.Camera().transform.Position(), goal);
    EXPECT_EQ(f.Camera().transform.Rotation(), rotation);
}

TEST(CameraFollow, ADestroyedTargetLeavesTheCameraWhereItIs) {
    Follow f;
    f.Target().transform.SetPosition({-10, 0, 10});
    f.w.Step(5);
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
        w.ById("rink")->transform.localScale = c.rinkScale;
        w.Step();
        EXPECT_NEAR(w.ById("camera")->GetComponent<eng::Camera>()->orthographicSize, c.size, 1e-4f);
    }
}

}  // namespace
