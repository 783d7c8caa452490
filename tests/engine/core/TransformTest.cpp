#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace eng;

namespace {

TEST(MathTest, EulerRoundTrip) {
    struct Case { Vec3 e; } cases[] = {{{0, 90, 0}}, {{0, 270, 0}}, {{30, 45, 10}}, {{0, 0, 0}}, {{350, 180, 5}}};
    for (auto& c : cases) {
        Quat q = Quat::Euler(c.e);
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Angle(q, back), 0.05f) << c.e.x << " " << c.e.y << " " << c.e.z;
    }
    EXPECT_NEAR(Quat::Euler(0, 270, 0).EulerAngles().y, 270, 1e-3);
}

TEST(MathTest, YawTurnsForwardTowardX) {
    Vec3 f = Quat::Euler(0, 90, 0) * Vec3{0, 0, 1};
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    Quat look = Quat::LookRotation({1, 0, 0});
    EXPECT_LT(Angle(look, Quat::Euler(0, 90, 0)), 0.01f);
}

TEST(MathTest, SlerpTakesTheShorterArc) {
    Quat a = Quat::Euler(0, 350, 0), b = Quat::Euler(0, 10, 0);
    Quat mid = Quat::Slerp(a, b, 0.5f);
    EXPECT_LT(Angle(mid, Quat::Identity()), 0.01f);
}

}  // namespace
