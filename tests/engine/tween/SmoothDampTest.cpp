#include "engine/tween/SmoothDamp.h"

#include <gtest/gtest.h>

#include <limits>

namespace eng {
namespace {

constexpr float kNoLimit = std::numeric_limits<float>::infinity();

TEST(SmoothDamp, NeverPassesTheGoalAndArrivesAtRest) {
    struct Case {
        Vec3 start, target, velocity;
        float smoothTime, maxSpeed, dt;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 5}, {}, 0.3f, kNoLimit, 1.0f / 60.0f},
        {{0, 0, 0}, {10, 0, 5}, {}, 0.3f, kNoLimit, 0.1f},
        {{0, 0, 0}, {10, 0, 5}, {}, 0.3f, kNoLimit, 1.0f},    // a step longer than the smoothing
        {{0, 0, 0}, {10, 0, 5}, {}, 0.05f, kNoLimit, 5.0f},   // far longer
        {{3, -2, 1}, {-4, 6, 0}, {}, 2.0f, 3.0f, 0.02f},      // held to maxSpeed
        {{0, 0, 0}, {1, 0, 0}, {50, 0, 0}, 0.3f, kNoLimit, 1.0f / 30.0f},   // arriving fast
        {{0, 0, 0}, {1, 0, 0}, {-20, 5, 0}, 0.3f, kNoLimit, 1.0f / 30.0f},  // leaving the wrong way
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 4}, 0.3f, kNoLimit, 0.02f},           // at the goal, still moving
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "smoothTime " << c.smoothTime << " dt " << c.dt << " v0 " << c.velocity.x);
        Vec3 p = c.start, v = c.velocity;
        const Vec3 way = c.target - c.start;
        bool arrived = false;
        for (int i = 0; i < 5000 && !arrived; ++i) {
            const Vec3 before = p;
            p = SmoothDamp(p, c.target, v, c.smoothTime, c.maxSpeed, c.dt);
            EXPECT_LE(Dot(c.target - before, p - c.target), 0.0f) << "passed the goal at step " << i;
            if (way.SqrLength() > 0) {
                EXPECT_LE(Dot(way, p - c.target), 1e-4f) << "beyond the goal at step " << i;
            }
            arrived = p == c.target;
        }
        ASSERT_TRUE(arrived);
        EXPECT_EQ(v, (Vec3{})) << "at rest on arrival";
        EXPECT_EQ(SmoothDamp(p, c.target, v, c.smoothTime, c.maxSpeed, c.dt), c.target);
        EXPECT_EQ(v, (Vec3{}));
    }
}

TEST(SmoothDamp, CoversMostOfTheWayInAboutSmoothTimeOnAStraightLine) {
    const Vec3 start{1, 2, 3}, target{7, -1, 9};
    const float smoothTime = 0.5f, dt = 1.0f / 60.0f;
    Vec3 p = start, v{};
    for (int i = 0; i < 30; ++i) {
        p = SmoothDamp(p, target, v, smoothTime, kNoLimit, dt);
        // All axes together: the point stays on the line to the goal.
        EXPECT_LT(Cross(p - start, target - start).Length(), 1e-3f);
    }
    // A critically damped spring from rest keeps (1 + 2) e^-2, about 41%, after smoothTime.
    const float left = Distance(p, target) / Distance(start, target);
    EXPECT_NEAR(left, 0.406f, 0.02f);
    for (int i = 0; i < 90; ++i) p = SmoothDamp(p, target, v, smoothTime, kNoLimit, dt);
    EXPECT_LT(Distance(p, target) / Distance(start, target), 0.01f) << "within 1% after 4 smoothTimes";
}

TEST(SmoothDamp, KeepsToMaxSpeedAndCarriesVelocity) {
    const float dt = 0.02f;
    Vec3 p{}, v{};
    for (int i = 0; i < 200; ++i) {
        const Vec3 next = SmoothDamp(p, {100, 0, 0}, v, 0.3f, 2.0f, dt);
        EXPECT_LE(Distance(next, p) / dt, 2.0f * 1.001f);
        p = next;
    }
    EXPECT_GT(p.x, 3.0f);

    // Moving away with speed, the first step still goes away: the velocity is used, not reset.
    Vec3 q{}, w{-10, 0, 0};
    q = SmoothDamp(q, {1, 0, 0}, w, 0.3f, kNoLimit, dt);
    EXPECT_LT(q.x, 0.0f);
    EXPECT_GT(w.x, -10.0f) << "and slows down";

    // No time, no change.
    Vec3 u{5, 0, 0};
    EXPECT_EQ(SmoothDamp({1, 1, 1}, {2, 2, 2}, u, 0.3f, kNoLimit, 0.0f), (Vec3{1, 1, 1}));
    EXPECT_EQ(u, (Vec3{5, 0, 0}));
}

}  // namespace
}  // namespace eng
