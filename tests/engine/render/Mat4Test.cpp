/*
 * Checks the matrix builders against each other, against the scene's Transform and against points
 * whose images can be worked out by hand. View space has +z straight ahead, and both projections
 * map the near plane to -1 and the far plane to 1.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Mat4.h"

namespace eng {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

struct Placement {
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
};

const Placement kPlacements[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-4, 0.5f, 7}, {30, -45, 10}, {2, 0.5f, 3}},
    {{0, 10, -10}, {45, 180, 0}, {1, 1, 1}},
};

TEST(Mat4Test, TrsAgreesWithTransformAndComposesInOrder) {
    Scene scene;
    GameObject* o = scene.CreateObject("o");
    const Vec3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3f, -2, 5}};
    for (const Placement& pl : kPlacements) {
        o->transform.SetLocalPosition(pl.position);
        o->transform.SetLocalRotation(Quat::Euler(pl.euler));
        o->transform.SetLocalScale(pl.scale);
        Mat4 trs = Mat4::TRS(pl.position, Quat::Euler(pl.euler), pl.scale);
        // Read from right to left: scale, then rotate, then translate. For the second placement
        // the point (1, 0, 0) turns to (0, 0, -1) and then moves to (1, 2, 2); translating first
        // would give another point.
        Mat4 composed = Mat4::Translation(pl.position) * Mat4::Rotation(Quat::Euler(pl.euler)) * Mat4::Scaling(pl.scale);
        for (Vec3 p : points) {
            ExpectNear(trs.MultiplyPoint3x4(p), o->transform.TransformPoint(p));
            ExpectNear(composed.MultiplyPoint(p), o->transform.TransformPoint(p));
        }
        // A vector takes the rotation and the scale but not the position, so the third placement
        // gives a vector of length 3.
        ExpectNear(trs.MultiplyVector({0, 0, 1}), o->transform.Rotation() * Vec3{0, 0, pl.scale.z});
    }
}

TEST(Mat4Test, RigidInverseUndoesRotationAndTranslation) {
    for (const Placement& pl : kPlacements) {
        // The placement's scale is replaced by 1, because a rigid matrix holds only rotation and
        // translation.
        Mat4 m = Mat4::TRS(pl.position, Quat::Euler(pl.euler), {1, 1, 1});
        Mat4 id = m.RigidInverse() * m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.At(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST(Mat4Test, LookAtPutsTheTargetStraightAhead) {
    Mat4 view = Mat4::LookAt({3, 4, -5}, {0, 0, 0});
    // The target ends up on the z axis at its distance from the eye, sqrt(9 + 16 + 25), about
    // 7.07.
    ExpectNear(view.MultiplyPoint3x4({0, 0, 0}), {0, 0, Vec3{3, 4, -5}.Length()});
    // Up stays up: a point above the target is above in view space.
    EXPECT_GT(view.MultiplyPoint3x4({0, 1, 0}).y, 0.0f);
}

TEST(Mat4Test, ProjectionsMapTheFrustumToClipSpace) {
    Mat4 p = Mat4::Perspective(90.0f, 2.0f, 1.0f, 101.0f);
    // MultiplyPoint divides by w, so these are coordinates after the perspective divide. Depth is
    // not spread evenly: with these planes, depth 10 already maps to about 0.818.
    ExpectNear(p.MultiplyPoint({0, 0, 1}), {0, 0, -1});
    ExpectNear(p.MultiplyPoint({0, 0, 101}), {0, 0, 1});
    // tan(45) = 1: at depth 10 the top edge is y = 10 and the right edge x = 20.
    ExpectNear(p.MultiplyPoint({20, 10, 10}), {1, 1, p.MultiplyPoint({0, 0, 10}).z});
    Mat4 o = Mat4::Orthographic(-4, 4, -2, 2, 0.5f, 10.5f);
    ExpectNear(o.MultiplyPoint({-4, -2, 0.5f}), {-1, -1, -1});
    ExpectNear(o.MultiplyPoint({4, 2, 10.5f}), {1, 1, 1});
    // Data() is column-major: the translation sits in elements 12..14.
    Mat4 t = Mat4::Translation({7, 8, 9});
    EXPECT_EQ(t.Data()[12], 7.0f);
    EXPECT_EQ(t.Data()[13], 8.0f);
    EXPECT_EQ(t.Data()[14], 9.0f);
}

}  // namespace
}  // namespace eng
