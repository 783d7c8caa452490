#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TweenTestScene.h"
#include "engine/core/Component.h"
#include "engine/tween/Tweens.h"

namespace eng {
namespace {

class TweenSystemTest : public test::TweenScene {};

TEST_F(TweenSystemTest, TheTweenStartedLastDecidesUntilItEnds) {
    TweenHandle a = LocalRotate(*box, {0, 90, 0}, 4.0f).SetEase(Ease::Linear);
    TweenHandle b = LocalRotate(*box, {0, -90, 0}, 1.0f).SetEase(Ease::Linear).SetAutoKill(false);
    for (int i = 0; i < 10; ++i) {
        scene.Step(0.1f);
        EXPECT_LT(Yaw(*box), 0.0f) << "b was started last";
    }
    EXPECT_NEAR(Yaw(*box), -90.0f, 1e-3f);
    EXPECT_TRUE(b.IsComplete());
    Frames(1);
    EXPECT_NEAR(Yaw(*box), 90.0f * 1.1f / 4.0f, 1e-3f) << "b is done, a shows again";
    Frames(9);  // a at 45 degrees

    // Restarting b starts it again: it decides once more, setting off from what a shows.
    b.Restart();
    Frames(1);
    const float aNow = 90.0f * 2.1f / 4.0f;
    EXPECT_NEAR(Yaw(*box), aNow + (-90.0f - aNow) * 0.1f, 1e-2f);
}

TEST_F(TweenSystemTest, RestartingOrResumingCountsAsStarting) {
    // Which tween decides shows in the direction the scale moves.
    TweenHandle shrink = Scale(*box, {0.5f, 0.5f, 0.5f}, 10.0f).SetEase(Ease::Linear);
    TweenHandle grow = Scale(*box, {3, 3, 3}, 10.0f).SetEase(Ease::Linear);
    auto moves = [&] {
        const float before = box->transform.LocalScale().x;
        scene.Step(0.1f);
        return box->transform.LocalScale().x - before;
    };
    Frames(1);
    EXPECT_GT(moves(), 0.0f);
    shrink.Restart();
    Frames(1);
    EXPECT_LT(moves(), 0.0f);
    grow.Pause();
    EXPECT_LT(moves(), 0.0f);
    grow.Play();
    Frames(1);
    EXPECT_GT(moves(), 0.0f);
}

TEST_F(TweenSystemTest, ADestroyedTargetDropsItsTweensSilently) {
    GameObject* plate = scene.CreateObject("Plate");
    int completions = 0;
    TweenHandle move = LocalMove(*plate, {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
    SequenceHandle seq = Sequence(scene)
                             .Append(Scale(*box, {2, 2, 2}, 0.5f))
                             .Append(LocalJump(*plate, {0, 0, 3}, 1.0f, 1, 0.5f))
                             .OnComplete([&] { ++completions; });
    Frames(3);
    scene.Destroy(plate);
    Frames(1);  // plate goes at the end of this frame
    Frames(20);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(seq.IsActive()) << "a sequence goes with any of its targets";
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(TweenSystemTest, ATargetDestroyedByACallbackInTheSameStepIsNotTouched) {
    GameObject* plate = scene.CreateObject("Plate");
    LocalMove(*box, {1, 0, 0}, 0.1f).OnComplete([&] { scene.DestroyImmediate(plate); });
    TweenHandle late = LocalMove(*plate, {1, 0, 0}, 1.0f);  // applied after the first
    Frames(3);
    EXPECT_FALSE(late.IsActive());
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(TweenSystemTest, CallbacksMayStartAndKillTweens) {
    GameObject* second = scene.CreateObject("Second");
    GameObject* third = scene.CreateObject("Third");
    GameObject* fourth = scene.CreateObject("Fourth");
    TweenHandle killed, started, resumed;
    LocalMove(*box, {1, 0, 0}, 0.1f).OnComplete([&] {
        killed.Kill();
        started = LocalMove(*third, {1, 0, 0}, 0.1f);
        resumed.Play();
    });
    killed = LocalMove(*second, {1, 0, 0}, 1.0f);
    resumed = LocalMove(*fourth, {1, 0, 0}, 0.1f).Pause();  // after the first in the step's order
    Frames(1);
    EXPECT_EQ(second->transform.LocalPosition().x, 0.0f) << "killed before its turn in the step";
    EXPECT_EQ(third->transform.LocalPosition().x, 0.0f) << "begins on the next step";
    EXPECT_EQ(fourth->transform.LocalPosition().x, 0.0f) << "resumed: goes on from the next step";
    EXPECT_TRUE(started.IsPlaying());
    Frames(1);
    EXPECT_EQ(third->transform.LocalPosition().x, 1.0f);
    EXPECT_EQ(fourth->transform.LocalPosition().x, 1.0f);
}

TEST_F(TweenSystemTest, ACallbackMayRestartOrKillItsOwnTween) {
    int rounds = 0;
    TweenHandle loop = LocalMove(*box, {1, 0, 0}, 0.2f).SetAutoKill(false);
    loop.OnComplete([&, loop]() mutable {
        box->transform.SetLocalPosition({});
        if (++rounds < 3) loop.Restart();
        else loop.Kill();
    });
    Frames(20);
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(loop.IsActive());
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(TweenSystemTest, ALinkedObjectDestroyedDropsTheTween) {
    GameObject* customer = scene.CreateObject("Customer");
    int completions = 0;
    TweenHandle t = LocalMove(*box, {1, 0, 0}, 1.0f).SetLink(*customer).OnComplete([&] { ++completions; });
    Frames(2);
    scene.Destroy(customer);
    Frames(20);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_LT(box->transform.LocalPosition().x, 1.0f);
}

struct Pusher : Component {
    std::vector<float> seenInLateUpdate;
    void Update() override {
        Vec3 p = transform().LocalPosition();
        p.x = 100.0f;
        transform().SetLocalPosition(p);
    }
    void LateUpdate() override { seenInLateUpdate.push_back(transform().LocalPosition().x); }
};

TEST_F(TweenSystemTest, TweensApplyAfterUpdateAndBeforeLateUpdate) {
    auto* pusher = box->AddComponent<Pusher>();
    LocalMove(*box, {1, 0, 0}, 0.2f).SetEase(Ease::Linear);
    Frames(1);
    ASSERT_EQ(pusher->seenInLateUpdate.size(), 1u);
    // The tween took its start from Update's 100 and moved halfway to 1.
    EXPECT_NEAR(pusher->seenInLateUpdate[0], 50.5f, 1e-3f);
}

TEST_F(TweenSystemTest, HandlesOutliveTheirSceneAndEmptyHandlesDoNothing) {
    TweenHandle kept;
    int completions = 0;
    {
        Scene other;
        GameObject* o = other.CreateObject("O");
        kept = LocalMove(*o, {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
        other.Step(0.1f);
    }
    EXPECT_FALSE(kept.IsActive());
    kept.Play();
    kept.Restart();
    kept.Kill();
    EXPECT_EQ(completions, 0);

    TweenHandle empty;
    empty.SetEase(Ease::Linear).SetLoops(2).Play();
    empty.Kill();
    EXPECT_FALSE(empty.IsPlaying());
    EXPECT_FALSE(empty.IsComplete());
    EXPECT_EQ(empty.Duration(), 0.0);
}

}  // namespace
}  // namespace eng
