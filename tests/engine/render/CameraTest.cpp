/*
 * Checks how a camera turns world points into pixels and back, which camera counts as the scene's
 * main one, and which lens settings a load refuses. The projection tests place a camera through
 * the fixture, project points onto a 720 x 1280 portrait screen and compare pixel x, pixel y and
 * depth. Pixel y grows upwards, so the top edge is kH. The last test goes through the scene loader
 * instead and reads the error text.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/LoadError.h"
#include "engine/scene/SceneLoader.h"

namespace eng {
namespace {

constexpr int kW = 720, kH = 1280;

class CameraTest : public ::testing::Test {
protected:
    // Runs before each test, so the registration has to bear being repeated within one process.
    void SetUp() override { RegisterRenderComponents(); }
    Camera* MakeCamera(Vec3 position, Vec3 euler) {
        GameObject* o = scene.CreateObject("Camera");
        o->transform.SetLocalPosition(position);
        o->transform.SetLocalRotation(Quat::Euler(euler));
        return o->AddComponent<Camera>();
    }
    // gtest builds a new fixture for each test, so no camera from one test can be found by
    // another.
    Scene scene;
};

void ExpectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, PerspectiveMapsKnownPointsToPixels) {
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    float t = std::tan(30.0f * kDeg2Rad);  // half of the 60 degree view
    // Without the cast the division would be done in integers and 720 / 1280 would give 0.
    float aspect = static_cast<float>(kW) / kH;
    struct Case {
        Vec3 world;
        Vec3 screen;
    };
    // At depth d the top edge lies at y = d * t and the right edge at x = d * t * aspect. The last
    // case has y = 2.5t at depth 5, halfway from the centre to the top, so its pixel y is 0.75 *
    // 1280 = 960.
    const Case cases[] = {
        {{0, 0, 10}, {kW / 2.0f, kH / 2.0f, 10}},
        {{0, 10 * t, 10}, {kW / 2.0f, kH, 10}},
        {{0, -4 * t, 4}, {kW / 2.0f, 0, 4}},
        {{10 * t * aspect, 0, 10}, {kW, kH / 2.0f, 10}},
        {{-5 * t * aspect, 2.5f * t, 5}, {0, kH * 0.75f, 5}},
    };
    for (const Case& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world, kW, kH), c.screen, 0.05f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheVisibleHeight) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    cam->orthographic = true;
    cam->orthographicSize = 5;
    // 5 * 720 / 1280 = 2.8125: the size fixes the height, and the width follows from the screen's
    // shape.
    float halfWidth = 5.0f * kW / kH;
    ExpectNear(cam->WorldToScreenPoint({0, 5, 0}, kW, kH), {kW / 2.0f, kH, 10}, 0.05f);
    // Thirty units further away the point still lands on the bottom edge; only the reported depth
    // changes, from 10 to 40.
    ExpectNear(cam->WorldToScreenPoint({0, -5, 30}, kW, kH), {kW / 2.0f, 0, 40}, 0.05f);
    ExpectNear(cam->WorldToScreenPoint({halfWidth, 2.5f, 0}, kW, kH), {kW, kH * 0.75f, 10}, 0.05f);
}

TEST_F(CameraTest, TurnedCameraKeepsRightOnTheRightAndInvertsExactly) {
    // Yawed 90 degrees: it looks along +x and its right is -z.
    Camera* cam = MakeCamera({0, 0, 0}, {0, 90, 0});
    Vec3 ahead = cam->WorldToScreenPoint({10, 0, 0}, kW, kH);
    ExpectNear(ahead, {kW / 2.0f, kH / 2.0f, 10}, 0.05f);
    EXPECT_GT(cam->WorldToScreenPoint({10, 0, -1}, kW, kH).x, kW / 2.0f);
    EXPECT_LT(cam->WorldToScreenPoint({-10, 0, 0}, kW, kH).z, 0.0f);  // behind

    // A game-like camera looking down at the floor, both projections.
    Camera* top = MakeCamera({0, 12, -9}, {50, 20, 0});
    for (bool ortho : {false, true}) {
        top->orthographic = ortho;
        for (Vec3 world : {Vec3{0, 0, 0}, Vec3{3, 1, 2}, Vec3{-4, 0, 6}}) {
            // The z of the result is the depth, and the way back needs it: x and y alone fix only
            // a ray.
            Vec3 s = top->WorldToScreenPoint(world, kW, kH);
            ExpectNear(top->ScreenToWorldPoint(s, kW, kH), world, 1e-3f);
            Camera::Ray ray = top->ScreenPointToRay({s.x, s.y}, kW, kH);
            EXPECT_NEAR(ray.direction.Length(), 1.0f, 1e-5f);
            // The ray passes through the point it was made for.
            Vec3 along = ray.origin + ray.direction * Dot(world - ray.origin, ray.direction);
            ExpectNear(along, world, 2e-3f);
        }
    }
}

TEST_F(CameraTest, MainIsTheFirstActiveEnabledMainCamera) {
    EXPECT_EQ(Camera::Main(scene), nullptr);
    Camera* hidden = MakeCamera({}, {});
    Camera* secondary = MakeCamera({}, {});
    Camera* main = MakeCamera({}, {});
    secondary->isMain = false;
    hidden->gameObject().SetActive(false);
    // The hidden camera was created earlier but is inactive, and the second one is not marked as
    // main, so the search passes over both.
    EXPECT_EQ(Camera::Main(scene), main);
    main->enabled = false;
    EXPECT_EQ(Camera::Main(scene), nullptr);
    hidden->gameObject().SetActive(true);
    EXPECT_EQ(Camera::Main(scene), hidden);
}

TEST_F(CameraTest, LoadRefusesImpossibleLenses) {
    const char* cases[][2] = {
        {R"({"fieldOfView": 180})", "fieldOfView"},
        {R"({"nearClip": 0})", "nearClip"},
        {R"({"nearClip": 5, "farClip": 2})", "farClip"},
        {R"({"orthographic": true, "orthographicSize": -1})", "orthographicSize"},
    };
    for (auto& c : cases) {
        Json cam = Json::parse(c[0]);
        cam["type"] = "Camera";
        Json doc = {{"objects", {{{"name", "Cam"}, {"components", {cam}}}}}};
        Scene s;
        try {
            LoadSceneJson(s, doc, "cam.json");
            ADD_FAILURE() << "loaded " << c[0];
        } catch (const LoadError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("/objects/0/components/0/") + c[1]), std::string::npos)
                << e.what();
        }
        // A refused load must leave nothing behind, not even the object whose component was at
        // fault.
        EXPECT_EQ(s.ObjectCount(), 0u);
    }
}

}  // namespace
}  // namespace eng
