/*
 * Steps a small scene to check what single tweens of position, jump, rotation and scale do to one
 * object. A tween is started by a free function on the fixture's box, adjusted through its handle,
 * and advances as the scene is stepped. The first two tests share one table, so the four kinds
 * meet the same demands on timing and end value; the others look at start value, easing, jump
 * shape, turning direction and loops. Cases in a loop reuse the box, so they set the start pose
 * first and must not leave a tween running.
 */
#include "engine/tween/TransformTween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "TweenTestScene.h"
#include "engine/tween/Tweens.h"

namespace eng {
namespace {

using test::ExpectNear;

class TransformTweenTest : public test::TweenScene {};

// One kind of tween: how to begin it on an object, and an exact check, without tolerance, that the
// object has reached the end.
struct KindCase {
    std::string name;
    std::function<TweenHandle(GameObject&)> start;
    std::function<bool(const GameObject&)> atEnd;
};

// The tests count on the 0.5 s duration used throughout the table: it is not reached after four
// frames of 0.1 s and is reached on the fifth.
std::vector<KindCase> KindCases() {
    const Vec3 end{4, 1, -2};
    // Built from the same angles as the LocalRotate entry below. Change both together, since the
    // quaternions are compared with ==.
    const Quat endRot = Quat::Euler(10, 120, -30).Normalized();
    return {
        {"LocalMove", [=](GameObject& o) { return LocalMove(o, end, 0.5f); },
         [=](const GameObject& o) { return o.transform.LocalPosition() == end; }},
        {"LocalJump", [=](GameObject& o) { return LocalJump(o, end, 2.0f, 3, 0.5f); },
         [=](const GameObject& o) { return o.transform.LocalPosition() == end; }},
        {"LocalRotate", [](GameObject& o) { return LocalRotate(o, {10, 120, -30}, 0.5f); },
         [=](const GameObject& o) { return o.transform.LocalRotation() == endRot; }},
        {"Scale", [=](GameObject& o) { return Scale(o, end, 0.5f); },
         [=](const GameObject& o) { return o.transform.LocalScale() == end; }},
    };
}

TEST_F(TransformTweenTest, EachKindLandsExactlyOnItsEndAfterItsDuration) {
    for (const auto& c : KindCases()) {
        SCOPED_TRACE(c.name);
        // A pose away from the end values, so that atEnd is false until the tween arrives,
        // whatever the previous case left behind.
        box->transform.SetLocalPosition({1, 0, 2});
        box->transform.SetLocalRotation(Quat::Euler(0, -40, 0));
        box->transform.SetLocalScale({1, 1, 1});
        int completions = 0;
        TweenHandle t = c.start(*box).OnComplete([&] {
            ++completions;
            EXPECT_TRUE(c.atEnd(*box)) << "callback before the end value";
        });
        EXPECT_DOUBLE_EQ(t.Duration(), 0.5);
        Frames(4);
        EXPECT_TRUE(t.IsPlaying());
        EXPECT_FALSE(c.atEnd(*box));
        Frames(1);
        EXPECT_TRUE(c.atEnd(*box));
        EXPECT_TRUE(t.IsComplete());
        EXPECT_FALSE(t.IsActive()) << "auto-kill after completion";
        EXPECT_EQ(Registered(), 0u);
        // Three frames past the end would show a second callback or a late write to the transform.
        Frames(3);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(c.atEnd(*box));
    }
}

TEST_F(TransformTweenTest, AStepPastTheEndCompletesOnTheEndValue) {
    for (const auto& c : KindCases()) {
        SCOPED_TRACE(c.name);
        box->transform.SetLocalPosition({});
        box->transform.SetLocalRotation({});
        box->transform.SetLocalScale({1, 1, 1});
        TweenHandle t = c.start(*box);
        // 0.3 s of 0.5 s is still short of the end; the 7 s step then overshoots by 6.8 s and must
        // be cut to the end value.
        Frames(1, 0.3f);
        EXPECT_FALSE(c.atEnd(*box));
        Frames(1, 7.0f);
        EXPECT_TRUE(c.atEnd(*box));
        EXPECT_TRUE(t.IsComplete());
    }
}

TEST_F(TransformTweenTest, StartsFromWhereTheObjectIsWhenItBegins) {
    TweenHandle t = LocalMove(*box, {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
    box->transform.SetLocalPosition({2, 0, 0});  // after creation, before the first step
    // Half of the linear second: halfway from 2 to 4 is 3. A start read at creation, when the new
    // box stood at 0, would give 2.
    Frames(5);
    ExpectNear(box->transform.LocalPosition(), {3, 0, 0}, 1e-5f);
}

TEST_F(TransformTweenTest, EasesWithOutQuadUnlessTold) {
    struct Case {
        std::optional<Ease> ease;
        float xAtHalf;
    };
    // At half time OutQuad has covered 1 - 0.5 * 0.5 = 0.75 of the 4 units, Linear 0.5 and InQuad
    // 0.25.
    const Case cases[] = {{std::nullopt, 3.0f}, {Ease::Linear, 2.0f}, {Ease::InQuad, 1.0f}};
    for (const auto& c : cases) {
        box->transform.SetLocalPosition({});
        TweenHandle t = LocalMove(*box, {4, 0, 0}, 1.0f);
        if (c.ease) t.SetEase(*c.ease);
        Frames(5);
        EXPECT_NEAR(box->transform.LocalPosition().x, c.xAtHalf, 1e-5f);
        // Only half its time has passed, so without this it would go on writing the position
        // during the next case.
        t.Kill();
    }
}

TEST_F(TransformTweenTest, JumpHopsAboveTheStraightLine) {
    const Vec3 start{0, 0, 0}, end{4, 2, -4};
    const float power = 1.5f;
    for (int jumps : {1, 2, 3}) {
        SCOPED_TRACE(jumps);
        box->transform.SetLocalPosition(start);
        LocalJump(*box, end, power, jumps, 1.0f);
        std::vector<float> height;  // above the straight line, per frame
        for (int i = 1; i <= 100; ++i) {
            scene.Step(0.01f);
            const Vec3 p = box->transform.LocalPosition();
            const float t = i * 0.01f;
            // The line rises with plain time, not with the ease, so what remains is the hop alone.
            height.push_back(p.y - (start.y + (end.y - start.y) * t));
            if (i == 50) {
                // Horizontally the default ease; vertically time, so the hops keep their rhythm.
                EXPECT_NEAR(p.x, end.x * 0.75f, 1e-4f);
                EXPECT_NEAR(p.z, end.z * 0.75f, 1e-4f);
            }
        }
        std::vector<int> peaks;
        // Index i holds frame i + 1, hence the + 1 on storing. The test is strict on the left and
        // not on the right, so a flat top of two equal samples counts once.
        for (size_t i = 1; i + 1 < height.size(); ++i)
            if (height[i] > height[i - 1] && height[i] >= height[i + 1]) peaks.push_back(int(i) + 1);
        ASSERT_EQ(peaks.size(), size_t(jumps));
        for (int k = 0; k < jumps; ++k) {
            // Peak in the middle of each hop, jumpPower high; touch down between hops.
            const int expectedFrame = int(std::lround((k + 0.5) * 100.0 / jumps));
            // With 3 jumps the hop middles fall at frames 16.7, 50 and 83.3, rounded to 17, 50 and
            // 83, so the sampled peak may be one frame off.
            EXPECT_NEAR(peaks[k], expectedFrame, 1);
            EXPECT_NEAR(height[peaks[k] - 1], power, 0.01f);
            if (k > 0) {
                // The touch-down may lie between frames, as at 33.3 for 3 jumps, where frame 33 is
                // still slightly above the line. That is why the tolerance is wider than for the
                // peak.
                EXPECT_NEAR(height[int(std::lround(k * 100.0 / jumps)) - 1], 0.0f, 0.1f);
            }
        }
        EXPECT_EQ(box->transform.LocalPosition(), end);
    }
}

TEST_F(TransformTweenTest, RotationTakesTheShorterWay) {
    struct Case {
        Vec3 from, to;
    };
    // The pairs cross 0 in both directions, cross 180, come close to a half turn, and mix all
    // three axes.
    const Case cases[] = {
        {{0, 350, 0}, {0, 10, 0}},
        {{0, 10, 0}, {0, 350, 0}},
        {{0, 170, 0}, {0, -170, 0}},
        {{0, 0, 0}, {0, 179, 0}},
        {{30, 200, 10}, {-20, 40, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.from.y << " to " << c.to.y);
        const Quat from = Quat::Euler(c.from), to = Quat::Euler(c.to);
        const float total = Angle(from, to);
        box->transform.SetLocalRotation(from);
        LocalRotate(*box, c.to, 1.0f).SetEase(Ease::Linear);
        for (int i = 1; i <= 10; ++i) {
            scene.Step(0.1f);
            const Quat q = box->transform.LocalRotation();
            // On the shorter arc every point splits the turn; the longer way round it would not.
            EXPECT_NEAR(Angle(from, q), total * i / 10.0f, 0.05f);
            // From 350 to 10 the total is 20 degrees. Halfway on the wrong side the yaw would be
            // 180, which is 170 from both ends and sums to 340.
            EXPECT_NEAR(Angle(from, q) + Angle(q, to), total, 0.05f);
        }
        EXPECT_LT(Angle(box->transform.LocalRotation(), to), 1e-3f);
    }
    // 350 to 10 passes through 0, not 180.
    box->transform.SetLocalRotation(Quat::Euler(0, 350, 0));
    LocalRotate(*box, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(Yaw(*box), 0.0f, 0.01f);
}

TEST_F(TransformTweenTest, ScaleLoops) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<std::pair<int, float>> samples;  // frame of 0.1 s, expected scale
        double duration;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // At frame 13 the loop is 0.3 s into its second round: Yoyo shows 2 - 0.3 = 1.7 and Restart 1
    // + 0.3 = 1.3. Incremental starts its second round at 2, so frame 15 gives 2.5 and the end is
    // 3.
    const Case cases[] = {
        {"Yoyo x2: there and back", 2, LoopType::Yoyo, {{5, 1.5f}, {10, 2.0f}, {13, 1.7f}, {20, 1.0f}}, 2.0},
        {"Yoyo x3 ends at the end", 3, LoopType::Yoyo, {{15, 1.5f}, {25, 1.5f}, {30, 2.0f}}, 3.0},
        {"Restart x2", 2, LoopType::Restart, {{5, 1.5f}, {13, 1.3f}, {20, 2.0f}}, 2.0},
        {"Incremental x2", 2, LoopType::Incremental, {{5, 1.5f}, {15, 2.5f}, {20, 3.0f}}, 2.0},
        {"Yoyo forever", -1, LoopType::Yoyo, {{5, 1.5f}, {13, 1.7f}, {105, 1.5f}, {113, 1.7f}}, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->transform.SetLocalScale({1, 1, 1});
        TweenHandle t = Scale(*box, {2, 2, 2}, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        EXPECT_EQ(t.Duration(), c.duration);
        int frame = 0;
        // Samples hold frame numbers counted from the start and must ascend: 5, 10, 13 are reached
        // by stepping 5, 5 and 3 frames.
        for (auto [at, expected] : c.samples) {
            Frames(at - frame);
            frame = at;
            EXPECT_NEAR(box->transform.LocalScale().x, expected, 1e-4f) << "frame " << at;
        }
        // The last sample of a finite case lies on its final frame, so the value there can be
        // compared exactly.
        if (c.loops > 0) {
            EXPECT_TRUE(t.IsComplete());
            EXPECT_EQ(box->transform.LocalScale().x, c.samples.back().second) << "exact at the end";
        } else {
            EXPECT_TRUE(t.IsPlaying());
            t.Kill();
        }
    }
}

TEST_F(TransformTweenTest, YoyoComesBackOnTheMirroredCurve) {
    box->transform.SetLocalScale({1, 1, 1});
    Scale(*box, {2, 2, 2}, 1.0f).SetLoops(2, LoopType::Yoyo);  // OutQuad
    Frames(3);
    const float out = box->transform.LocalScale().x;
    // OutQuad at 0.3 gives 0.51, so the scale is 1.51 both here and 0.3 s before the end. Easing
    // the way back afresh from 2 would give about 1.09 instead.
    Frames(14);  // 0.3 s before the end of the way back
    EXPECT_NEAR(box->transform.LocalScale().x, out, 1e-4f);
    Frames(3);
    EXPECT_EQ(box->transform.LocalScale(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace eng
