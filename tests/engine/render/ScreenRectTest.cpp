/*
 * Checks how a world box becomes a rectangle on screen, and how the bounds of all that is drawn
 * below an object are gathered. Both functions return whether there is a result and hand it back
 * through their last argument, so the tests look at the return value before the box.
 */
#include "engine/render/ScreenRect.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {
namespace {

constexpr int kW = 400, kH = 600;

// A camera at z = -10 looking along +z: the origin lands on the screen's centre.
struct View {
    View() {
        GameObject* o = scene.CreateObject("Camera");
        o->transform.SetLocalPosition({0, 0, -10});
        camera = o->AddComponent<Camera>();
    }
    Scene scene;
    Camera* camera;
};

TEST(ScreenRect, ABoxInFrontCoversItsCornersAndOneBehindTheCameraIsRefused) {
    View v;
    ScreenRect r;
    // The second triple is half sizes, so the box runs from -1 to 1. Its near face is 9 from the
    // camera and its far face 11, which is why the near corners set the rectangle.
    ASSERT_TRUE(ProjectBox(*v.camera, {{0, 0, 0}, {1, 1, 1}}, kW, kH, r));
    EXPECT_LT(r.min.x, kW / 2.0f);
    EXPECT_GT(r.max.x, kW / 2.0f);
    EXPECT_LT(r.min.y, kH / 2.0f);
    EXPECT_GT(r.max.y, kH / 2.0f);
    const Vec3 corner = v.camera->WorldToScreenPoint({1, 1, -1}, kW, kH);  // the near corner spreads furthest
    EXPECT_FLOAT_EQ(r.max.x, corner.x);
    EXPECT_FLOAT_EQ(r.max.y, corner.y);

    ScreenRect right;
    // This box starts at x = 2.5, well right of the first one's edge at 1.
    ASSERT_TRUE(ProjectBox(*v.camera, {{3, 0, 0}, {0.5f, 0.5f, 0.5f}}, kW, kH, right));
    EXPECT_FALSE(r.Overlaps(right));
    EXPECT_TRUE(right.Overlaps(right));
    // From z = -13 to -11 the box lies wholly behind the camera at -10.
    EXPECT_FALSE(ProjectBox(*v.camera, {{0, 0, -12}, {1, 1, 1}}, kW, kH, r));
}

// What an object draws: its meshes and shown sprites, its active children's too.
TEST(ScreenRect, DrawnBoundsGatherWhatIsDrawnBelowAnObject) {
    View v;
    GameObject* root = v.scene.CreateObject("Root");
    BoundingBox box;
    EXPECT_FALSE(DrawnBounds(*root, box)) << "nothing drawn";
    GameObject* cube = v.scene.CreateObject("Cube", root);
    cube->transform.SetLocalPosition({2, 0, 0});
    cube->AddComponent<MeshFilter>();
    cube->AddComponent<MeshRenderer>();
    GameObject* picture = v.scene.CreateObject("Picture", root);
    picture->transform.SetLocalPosition({-2, 0, 0});
    auto* sprite = picture->AddComponent<SpriteRenderer>();
    GameObject* hidden = v.scene.CreateObject("Hidden", root);
    hidden->transform.SetLocalPosition({0, 9, 0});
    hidden->AddComponent<MeshFilter>();
    hidden->AddComponent<MeshRenderer>();
    hidden->SetActive(false);

    // Only the cube counts here, from 1.5 to 2.5 on x. The hidden cube at y = 9 would have raised
    // the top to 9.5.
    ASSERT_TRUE(DrawnBounds(*root, box));
    EXPECT_NEAR(box.Min().x, 1.5f, 1e-4f) << "an empty sprite shows nothing";
    EXPECT_NEAR(box.Max().y, 0.5f, 1e-4f) << "an inactive child is left out";
    // With a picture the sprite counts too: centred at -2 and one unit wide, it moves the left
    // edge to -2.5.
    sprite->SetSprite("circle");
    ASSERT_TRUE(DrawnBounds(*root, box));
    EXPECT_NEAR(box.Min().x, -2.5f, 1e-4f);
    EXPECT_NEAR(box.Max().x, 2.5f, 1e-4f);
}

}  // namespace
}  // namespace eng
