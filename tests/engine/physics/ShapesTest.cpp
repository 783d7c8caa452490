/*
 * Checks the collision geometry by comparing its answers with values worked out by hand or by
 * brute force. The overlap and penetration tests run tables of named shape pairs through one loop,
 * so a failure message names the pair. The segment-to-box distance is instead compared with
 * thousands of sampled points on random segments, and the bounds test reads the boxes around a
 * yawed box and a capsule. Short builders make the shapes, and the tests share no state, so they
 * can run in any order.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"

namespace eng {
namespace {

// Half extents, not full sizes, and angles in degrees: x pitches, y yaws and z rolls. With no
// angles the box is axis-aligned.
WorldShape Box(Vec3 c, Vec3 half, Vec3 euler = {}) { return WorldShape::Box(c, Quat::Euler(euler), half); }
WorldShape Ball(Vec3 c, float r) { return WorldShape::Sphere(c, r); }
// The height h includes both round caps. With r 0.5 and h 2 the core segment runs 0.5 up and down
// from c, and the caps end at 1 above and below it.
WorldShape Pill(Vec3 c, float r, float h) { return WorldShape::VerticalCapsule(c, r, h); }

struct OverlapCase {
    const char* name;
    WorldShape a;
    WorldShape b;
    // Exact contact counts as overlap: unit boxes 2 apart are expected to meet, and at 2.01 they
    // are not.
    bool overlap;
};

TEST(ShapesTest, OverlapOfEveryShapePair) {
    const float s2 = std::sqrt(2.0f);
    const Vec3 unit{1, 1, 1};
    // Pairs sit just either side of contact. A unit box yawed 45 degrees reaches sqrt(2), about
    // 1.414, along x: centred at 2.3 its corner is at 0.886, inside the other box's face at 1,
    // while at 2.5 it is at 1.086 and clear. On the diagonal the limit is 1 + 1.414 = 2.414: an
    // offset of 1.9 on both axes is 2.687 away, 1.6 is 2.263.
    const std::vector<OverlapCase> cases = {
        {"boxes touching faces", Box({}, unit), Box({2, 0, 0}, unit), true},
        {"boxes just apart", Box({}, unit), Box({2.01f, 0, 0}, unit), false},
        {"yawed box corner reaches in", Box({}, unit), Box({2.3f, 0, 0}, unit, {0, 45, 0}), true},
        {"yawed box corner stays out", Box({}, unit), Box({2.5f, 0, 0}, unit, {0, 45, 0}), false},
        // Bounds overlap here; only the yawed box's face axis separates them.
        {"yawed box on the diagonal, apart", Box({}, unit), Box({1.9f, 0, 1.9f}, unit, {0, 45, 0}), false},
        {"yawed box on the diagonal, meeting", Box({}, unit), Box({1.6f, 0, 1.6f}, unit, {0, 45, 0}), true},
        {"rolled box above, meeting", Box({}, unit), Box({0, 1 + s2 - 0.1f, 0}, unit, {0, 0, 45}), true},
        {"rolled box above, apart", Box({}, unit), Box({0, 1 + s2 + 0.1f, 0}, unit, {0, 0, 45}), false},
        // Crossed edges: only the cross product of the two edges separates these.
        {"crossed edges meeting", Box({}, unit, {0, 0, 45}), Box({0, 2 * s2 - 0.03f, 0}, unit, {45, 0, 0}), true},
        {"crossed edges apart", Box({}, unit, {0, 0, 45}), Box({0, 2 * s2 + 0.03f, 0}, unit, {45, 0, 0}), false},
        {"long thin boxes crossing", Box({}, {5, 0.1f, 0.1f}), Box({}, {5, 0.1f, 0.1f}, {0, 90, 0}), true},

        {"sphere at a yawed box's corner", Box({}, unit, {0, 45, 0}), Ball({1.8f, 0, 0}, 0.5f), true},
        {"sphere past a yawed box's corner", Box({}, unit, {0, 45, 0}), Ball({2.0f, 0, 0}, 0.5f), false},
        {"sphere off a yawed box's face", Box({}, unit, {0, 45, 0}), Ball({1.2f, 0, 1.2f}, 0.5f), false},
        {"sphere inside a box", Box({}, {3, 3, 3}), Ball({0.5f, 0, 0}, 0.1f), true},
        {"sphere touching a box face", Ball({0, 1.5f, 0}, 0.5f), Box({}, unit), true},

        {"capsule beside a box", Box({}, unit), Pill({1.4f, 0, 0}, 0.5f, 2), true},
        {"capsule clear of a box", Box({}, unit), Pill({1.6f, 0, 0}, 0.5f, 2), false},
        {"capsule bottom into a box top", Box({}, unit), Pill({0, 1.95f, 0}, 0.5f, 2), true},
        {"capsule above a box", Box({}, unit), Pill({0, 2.4f, 0}, 0.5f, 2), false},
        {"capsule at a rolled box's edge", Box({}, unit, {0, 0, 45}), Pill({s2 + 0.45f, 0, 0}, 0.5f, 2), true},
        {"capsule past a rolled box's edge", Box({}, unit, {0, 0, 45}), Pill({s2 + 0.55f, 0, 0}, 0.5f, 2), false},
        {"capsule core through a thin slab", Box({}, {2, 0.01f, 2}), Pill({0, 0, 0}, 0.1f, 4), true},

        {"spheres touching", Ball({}, 1), Ball({2, 0, 0}, 1), true},
        {"spheres apart", Ball({}, 1), Ball({2.01f, 0, 0}, 1), false},
        {"sphere beside a capsule's side", Pill({}, 0.5f, 2), Ball({0.9f, 0.3f, 0}, 0.5f), true},
        {"sphere clear of a capsule's side", Pill({}, 0.5f, 2), Ball({1.1f, 0.3f, 0}, 0.5f), false},
        {"sphere on a capsule's top", Pill({}, 0.5f, 2), Ball({0, 1.45f, 0}, 0.5f), true},
        {"sphere above a capsule's top", Pill({}, 0.5f, 2), Ball({0, 1.9f, 0}, 0.5f), false},
        {"capsules side by side", Pill({}, 0.5f, 2), Pill({0.95f, 0.7f, 0}, 0.5f, 2), true},
        {"capsules apart", Pill({}, 0.5f, 2), Pill({1.05f, 0, 0}, 0.5f, 2), false},
        {"capsules stacked end to end", Pill({}, 0.5f, 2), Pill({0, 1.99f, 0}, 0.5f, 2), true},
        {"capsules stacked apart", Pill({}, 0.5f, 2), Pill({0, 2.01f, 0}, 0.5f, 2), false},
        {"capsules off at both height and side", Pill({}, 0.5f, 2), Pill({0.8f, 1.8f, 0}, 0.5f, 2), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Overlap(c.a, c.b), c.overlap) << c.name;
        // The answer must not depend on argument order, which matters most for pairs of different
        // kinds.
        EXPECT_EQ(Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
    }
}

struct PenetrationCase {
    const char* name;
    WorldShape mover;
    WorldShape other;
    // Unit direction from other toward the mover, the way the mover is pushed out.
    Vec3 normal;
    // How far the mover must travel along the normal to come free.
    float depth;
};

TEST(ShapesTest, PenetrationNormalPointsTowardTheMover) {
    // The top face lies at y = 0, so a capsule's depth is how far its bottom is below zero: centre
    // 0.95 and height 2 put it at -0.05, giving 0.05.
    const WorldShape floor = Box({0, -0.5f, 0}, {10, 0.5f, 10});
    const std::vector<PenetrationCase> cases = {
        {"capsule sunk into a floor", Pill({0, 0.95f, 0}, 0.5f, 2), floor, {0, 1, 0}, 0.05f},
        {"capsule against a wall", Pill({1.45f, 1, 0}, 0.5f, 2), Box({2, 1, 0}, {0.1f, 2, 5}), {-1, 0, 0}, 0.05f},
        {"capsule against a yawed wall",
         Pill(Vec3{0, 1, 0} + Quat::Euler(0, 30, 0) * Vec3{-0.6f, 0, 0}, 0.5f, 2),
         Box({0, 1, 0}, {0.2f, 2, 5}, {0, 30, 0}), Quat::Euler(0, 30, 0) * Vec3{-1, 0, 0}, 0.1f},
        // The core inside a wide, low box: up is the shortest way out.
        {"capsule core inside a box", Pill({0, 0.4f, 0}, 0.5f, 2), Box({0, 0, 0}, {5, 0.5f, 5}), {0, 1, 0}, 1.1f},
        {"sphere sunk into a sphere", Ball({0, 1.5f, 0}, 1), Ball({}, 1), {0, 1, 0}, 0.5f},
        {"capsules side by side", Pill({0.8f, 0, 0}, 0.5f, 2), Pill({}, 0.5f, 2), {1, 0, 0}, 0.2f},
    };
    for (const auto& c : cases) {
        Vec3 n;
        float depth = 0;
        // A miss ends the test here, before the normal and depth are compared.
        ASSERT_TRUE(Penetration(c.mover, c.other, n, depth)) << c.name;
        EXPECT_NEAR(n.x, c.normal.x, 1e-4f) << c.name;
        EXPECT_NEAR(n.y, c.normal.y, 1e-4f) << c.name;
        EXPECT_NEAR(n.z, c.normal.z, 1e-4f) << c.name;
        EXPECT_NEAR(depth, c.depth, 1e-4f) << c.name;
    }
    Vec3 n;
    float depth;
    EXPECT_FALSE(Penetration(Pill({0, 1.1f, 0}, 0.5f, 2), floor, n, depth));
    // This capsule does reach 0.1 into the floor, so the false result comes from the box being the
    // mover, not from a gap.
    EXPECT_FALSE(Penetration(floor, Pill({0, 0.9f, 0}, 0.5f, 2), n, depth)) << "boxes do not move";
}

TEST(ShapesTest, SegmentBoxDistanceMatchesDenseSampling) {
    // The fixed seed repeats the same cases on each run, so a reported case number can be
    // reproduced.
    Random random(7);
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * random.Value(); };
    // Squared distance from q to a box centred on the origin with half extents h. An axis within
    // its extent adds nothing, so points inside give 0; q = (3, 0, 0) with h = (1, 1, 1) gives 4.
    auto pointDistSqr = [](Vec3 q, Vec3 h) {
        float sum = 0;
        for (int i = 0; i < 3; ++i) {
            float e = std::max(std::fabs(q[i]) - h[i], 0.0f);
            sum += e * e;
        }
        return sum;
    };
    for (int n = 0; n < 300; ++n) {
        Vec3 half{uniform(0.1f, 2), uniform(0.1f, 2), uniform(0.1f, 2)};
        Vec3 p{uniform(-4, 4), uniform(-4, 4), uniform(-4, 4)};
        Vec3 d{uniform(-6, 6), uniform(-6, 6), uniform(-6, 6)};
        if (n % 10 == 0) d = {0, d.y, 0};  // axis-parallel segments
        // Must follow the line above: cases divisible by both 10 and 25, such as 50, end up as
        // points.
        if (n % 25 == 0) d = {};           // a single point
        float t;
        float exact = SegmentBoxDistanceSqr(p, d, half, t);
        // Covers the start of the segment, as the loop begins at k = 1; its last step lands on the
        // far end.
        float sampled = pointDistSqr(p, half);
        for (int k = 1; k <= 4000; ++k) sampled = std::min(sampled, pointDistSqr(p + d * (k / 4000.0f), half));
        ASSERT_GE(t, 0.0f);
        ASSERT_LE(t, 1.0f);
        // The returned t has to name a point that really lies at the returned distance.
        EXPECT_NEAR(pointDistSqr(p + d * t, half), exact, 1e-4f) << "case " << n;
        // Samples can only match or exceed the true minimum, so a larger exact value means a
        // closer point was missed.
        EXPECT_LE(exact, sampled + 1e-5f) << "case " << n;
        // The longest segment is about 10.4, so samples are at most 0.0026 apart and the closest
        // point is within 0.0013 of one. That keeps the sampled distance well inside this
        // tolerance.
        EXPECT_NEAR(std::sqrt(exact), std::sqrt(sampled), 0.01f) << "case " << n;
    }
}

TEST(ShapesTest, BoundsEncloseRotatedShapes) {
    WorldShape yawed = Box({1, 2, 3}, {1, 0.5f, 1}, {0, 45, 0});
    Aabb b = yawed.Bounds();
    const float s2 = std::sqrt(2.0f);
    // Yawing by 45 degrees widens the x and z half extents from 1 to sqrt(2) and leaves y at 0.5.
    EXPECT_NEAR(b.min.x, 1 - s2, 1e-5f);
    EXPECT_NEAR(b.max.z, 3 + s2, 1e-5f);
    EXPECT_NEAR(b.max.y, 2.5f, 1e-5f);
    Aabb c = Pill({0, 1, 0}, 0.5f, 3).Bounds();
    EXPECT_NEAR(c.min.y, -0.5f, 1e-6f);
    EXPECT_NEAR(c.max.y, 2.5f, 1e-6f);
    EXPECT_NEAR(c.max.x, 0.5f, 1e-6f);
    // A capsule shorter than its diameter is a sphere.
    EXPECT_EQ(Pill({}, 1, 1).halfSegment, 0.0f);
}

}  // namespace
}  // namespace eng
