#pragma once
// A scene with one object and fixed-size frames, for the tween tests.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"

namespace eng::test {

class TweenScene : public ::testing::Test {
protected:
    Scene scene;
    GameObject* box = scene.CreateObject("Box");

    /// `frames` frames of `dt` seconds each.
    void Frames(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) scene.Step(dt);
    }
    size_t Registered() { return scene.System<TweenSystem>().Count(); }
    /// Local yaw in (-180, 180].
    float Yaw(const GameObject& o) const { return DeltaAngle(0.0f, o.transform.LocalEulerAngles().y); }
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace eng::test
