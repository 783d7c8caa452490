/*
 * Checks the easing curves as mathematical functions and the names by which scene files refer to
 * them. The curve tests take their list from EnumNames, so a newly named ease is included without
 * editing the loops, or they use tables of known values and of In, Out and InOut families. The
 * name tests go through FieldCodec in both directions, from enum to JSON and back.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/LoadError.h"
#include "engine/tween/Tween.h"

namespace eng {
namespace {

// Returns the JSON that the codec writes for an enum value. The curve tests use it to label their
// traces, and the name test compares it with the enum's name.
template <class E>
Json Dumped(E value) {
    Json out;
    FieldCodec<E>::Dump(value, out);
    return out;
}

std::vector<Ease> AllEases() {
    std::vector<Ease> all;
    for (auto& [name, e] : EnumNames<Ease>::Names()) all.push_back(e);
    return all;
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    // One Linear plus ten families of In, Out and InOut makes 31. Adding an ease fails here until
    // the number is raised, a reminder to extend the hand-written tables below.
    ASSERT_EQ(AllEases().size(), 31u);
    for (auto& [name, e] : EnumNames<Ease>::Names()) {
        SCOPED_TRACE(name);
        // The ends are compared exactly, not within a tolerance, so a finished tween lands on its
        // target without a rounding remainder.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Outside [0, 1] the time is clamped.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
        // Close to the ends the curve is close to them too (no jump at the clamp).
        EXPECT_NEAR(Evaluate(e, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f);
    }
}

TEST(Ease, KnownValuesAtHalfTime) {
    struct Case {
        Ease ease;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.5f},       {Ease::OutQuad, 0.75f},          {Ease::InQuad, 0.25f},
        {Ease::InCubic, 0.125f},    {Ease::OutCubic, 0.875f},        {Ease::InQuart, 0.0625f},
        {Ease::InQuint, 0.03125f},  {Ease::InSine, 0.29289322f},     {Ease::OutSine, 0.70710678f},
        {Ease::InExpo, 0.03125f},   {Ease::OutExpo, 0.96875f},       {Ease::InCirc, 0.13397460f},
        {Ease::OutCirc, 0.8660254f}, {Ease::OutBounce, 0.765625f},   {Ease::InBounce, 0.234375f},
        {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Dumped(c.ease).dump());
        EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.expected, 1e-5f);
    }
}

// Out is In turned by half a turn: OutQuad(0.25) = 0.4375, and 1 - InQuad(0.75) = 1 - 0.5625 gives
// the same. InOut must be symmetric about the point (0.5, 0.5).
TEST(Ease, OutIsInMirroredAndInOutIsSymmetric) {
    struct Family {
        Ease in, out, inOut;
        bool inOutFromIn;  // Back and Elastic use their own overshoot and period for InOut
    };
    const Family families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
    };
    for (const auto& f : families) {
        SCOPED_TRACE(Dumped(f.in).dump());
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            EXPECT_NEAR(Evaluate(f.out, t), 1.0f - Evaluate(f.in, 1.0f - t), 2e-4f) << "t=" << t;
            EXPECT_NEAR(Evaluate(f.inOut, t) + Evaluate(f.inOut, 1.0f - t), 1.0f, 2e-4f) << "t=" << t;
            // The first half of InOut is In squeezed into half the time.
            if (f.inOutFromIn && t < 0.5f) {
                // InOutQuad(0.25) is 0.125, which equals half of InQuad(0.5) = 0.25.
                EXPECT_NEAR(Evaluate(f.inOut, t), 0.5f * Evaluate(f.in, 2.0f * t), 2e-4f) << "t=" << t;
            }
        }
    }
}

TEST(Ease, OnlyBackAndElasticLeaveTheRange) {
    const std::set<Ease> overshooting = {Ease::InBack,    Ease::OutBack,    Ease::InOutBack,
                                         Ease::InElastic, Ease::OutElastic, Ease::InOutElastic};
    for (auto& [name, e] : EnumNames<Ease>::Names()) {
        SCOPED_TRACE(name);
        // Starting from 0 and 1 means lo and hi move only when a sample falls outside the range.
        float lo = 0, hi = 1, last = 0;
        bool monotonic = true;
        for (int i = 0; i <= 1000; ++i) {
            const float v = Evaluate(e, i / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // The small allowance keeps float rounding between neighbouring samples from counting
            // as a step back.
            if (v < last - 1e-6f) monotonic = false;
            last = v;
        }
        const bool leaves = lo < -1e-4f || hi > 1.0f + 1e-4f;
        // Works in both directions: a listed ease must leave the range, and an unlisted one must
        // stay inside it.
        EXPECT_EQ(leaves, overshooting.count(e) == 1);
        // The bounce curves stay within the range but fall back on the way, so they are exempt
        // from the monotonic check.
        const bool bounces = name == std::string("InBounce") || name == std::string("OutBounce") ||
                             name == std::string("InOutBounce");
        if (!leaves && !bounces) {
            EXPECT_TRUE(monotonic);
        }
    }
}

TEST(Ease, SceneFilesNameEasesAndLoopTypes) {
    std::set<std::string> names;
    for (auto& [name, e] : EnumNames<Ease>::Names()) {
        // The insert fails on a repeated name, which would make loading ambiguous.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(Dumped(e), name);
    }
    Scene scene;
    LoadContext ctx(scene, "test.json");
    Ease ease = Ease::Linear;
    FieldCodec<Ease>::Load(Json("OutQuad"), ease, ctx, "/ease");
    EXPECT_EQ(ease, Ease::OutQuad);
    // The variable still holds OutQuad from the previous load, so this also shows that Load
    // overwrites an earlier value.
    FieldCodec<Ease>::Load(Json("InOutBounce"), ease, ctx, "/ease");
    EXPECT_EQ(ease, Ease::InOutBounce);

    LoopType loop = LoopType::Restart;
    FieldCodec<LoopType>::Load(Json("Yoyo"), loop, ctx, "/loop");
    EXPECT_EQ(loop, LoopType::Yoyo);
    EXPECT_EQ(Dumped(LoopType::Incremental), "Incremental");
    // A name outside the enum must raise LoadError, so a typing mistake in a scene file is not
    // silently replaced by a default.
    EXPECT_THROW(FieldCodec<LoopType>::Load(Json("PingPong"), loop, ctx, "/loop"), LoadError);
}

}  // namespace
}  // namespace eng
