/*
 * Checks how a sequence plays its parts one after another on a stepped scene. Parts are tweens,
 * pauses or other sequences; once appended they are driven by the sequence, which alone stays
 * registered with the tween system. The tests follow time across part boundaries, the moment a
 * part reads its start value, the order of callbacks, and the effect of pause, restart, kill and
 * loops. Most expectations come from adding up part durations against the fixture's 0.1 s frames.
 */
#include "engine/tween/TweenSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenTestScene.h"
#include "engine/tween/Tweens.h"

namespace eng {
namespace {

class TweenSequenceTest : public test::TweenScene {
protected:
    float ScaleX() const { return box->transform.LocalScale().x; }
    float X() const { return box->transform.LocalPosition().x; }
};

TEST_F(TweenSequenceTest, PreparedSequencePlaysCompletesOnceAndRestarts) {
    int completions = 0;
    SequenceHandle pop = Sequence(scene).SetAutoKill(false).Pause();
    pop.Append(Scale(*box, {2, 2, 2}, 0.1f).SetLoops(2, LoopType::Yoyo))
        .AppendInterval(1.0f)
        .Append(Scale(*box, {3, 3, 3}, 0.1f))
        .OnComplete([&] { ++completions; });
    // The yoyo part counts both of its loops: 2 * 0.1 + 1.0 + 0.1 = 1.3 s.
    EXPECT_NEAR(pop.Duration(), 1.3, 1e-6);
    EXPECT_EQ(Registered(), 1u) << "the parts play inside the sequence only";

    Frames(10);
    EXPECT_EQ(ScaleX(), 1.0f) << "built paused: nothing moves";
    EXPECT_FALSE(pop.IsPlaying());

    pop.Play();
    // One frame is exactly one way of the yoyo, so this lands on its turning point and the next
    // frame on its start.
    Frames(1);
    EXPECT_NEAR(ScaleX(), 2.0f, 1e-4f);
    Frames(1);
    EXPECT_EQ(ScaleX(), 1.0f) << "there and back";
    Frames(10);
    EXPECT_EQ(ScaleX(), 1.0f);
    EXPECT_FALSE(pop.IsComplete()) << "1.2 s of 1.3";
    Frames(1);
    EXPECT_TRUE(pop.IsComplete());
    EXPECT_FALSE(pop.IsPlaying());
    EXPECT_EQ(ScaleX(), 3.0f);
    EXPECT_EQ(completions, 1);
    Frames(20);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(pop.IsActive()) << "kept without auto-kill";

    // Restarted, the first part starts from the scale the sequence left (3), not the old 1.
    pop.Restart();
    EXPECT_TRUE(pop.IsPlaying());
    Frames(1);
    EXPECT_NEAR(ScaleX(), 2.0f, 1e-4f);
    // The way back ends at 3, the start read anew after the restart; a start remembered from the
    // first run would end at 1.
    Frames(1);
    EXPECT_EQ(ScaleX(), 3.0f);
    Frames(10);
    EXPECT_EQ(completions, 1);
    Frames(1);
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(pop.IsComplete());
}

TEST_F(TweenSequenceTest, TimeLeftOverInAStepGoesOnToTheNextPart) {
    SequenceHandle s = Sequence(scene);
    // Moves of 0.15 s against steps of 0.2 s put the first three boundaries, at 0.15, 0.3 and 0.45
    // s, inside a step.
    for (float x : {1.0f, 2.0f, 3.0f, 4.0f}) s.Append(LocalMove(*box, {x, 0, 0}, 0.15f).SetEase(Ease::Linear));
    Frames(1, 0.2f);
    EXPECT_NEAR(X(), 1.0f + 1.0f / 3.0f, 1e-4f) << "0.05 s into the second move";
    Frames(2, 0.2f);
    EXPECT_TRUE(s.IsComplete()) << "4 x 0.15 s = 0.6 s = 3 steps";
    EXPECT_EQ(X(), 4.0f);

    // With a pause between, and a step that ends the pause exactly.
    box->transform.SetLocalPosition({});
    s = Sequence(scene)
            .Append(LocalMove(*box, {1, 0, 0}, 0.15f))
            .AppendInterval(0.1f)
            .Append(LocalMove(*box, {2, 0, 0}, 0.15f));
    // 0.15 + 0.1 uses up the whole step, so the last move has had no time yet and x stays at 1.
    Frames(1, 0.25f);
    EXPECT_EQ(X(), 1.0f);
    Frames(1, 0.25f);
    EXPECT_TRUE(s.IsComplete());
    EXPECT_EQ(X(), 2.0f);
}

TEST_F(TweenSequenceTest, APartTakesItsStartValueWhenTheSequenceGetsThere) {
    Sequence(scene)
        .Append(LocalMove(*box, {1, 0, 0}, 0.1f))
        .AppendInterval(0.5f)
        .Append(LocalMove(*box, {2, 0, 0}, 0.2f).SetEase(Ease::Linear));
    // At 0.3 s the sequence is inside its pause, which runs from 0.1 to 0.6 s.
    Frames(3);
    EXPECT_EQ(X(), 1.0f);
    box->transform.SetLocalPosition({5.0f, box->transform.LocalPosition().y, box->transform.LocalPosition().z});  // moved by the game during the pause
    // Now at 0.7 s, halfway through the 0.2 s move. Had the part kept the 1 left by the first move
    // as its start, x would be 1.5.
    Frames(4);
    EXPECT_NEAR(X(), 3.5f, 1e-4f) << "halfway from 5 to 2";
}

TEST_F(TweenSequenceTest, CallbacksFireInOrderOnceEachAfterTheirEndValues) {
    std::vector<std::string> log;
    GameObject* other = scene.CreateObject("Other");
    SequenceHandle s = Sequence(scene);
    s.Append(LocalMove(*box, {1, 0, 0}, 0.3f).OnComplete([&] {
         // int() truncates, so a callback that came before the exact end value would log 0 instead
         // of 1.
         log.push_back("move x=" + std::to_string(int(X())));
     }))
        .AppendInterval(0.2f)
        .Append(Scale(*other, {2, 2, 2}, 0.3f).OnComplete([&] {
            log.push_back("scale " + std::to_string(int(other->transform.LocalScale().x)));
        }))
        .OnComplete([&] { log.push_back("sequence"); });
    Frames(1, 5.0f);  // everything within one step
    EXPECT_EQ(log, (std::vector<std::string>{"move x=1", "scale 2", "sequence"}));
    Frames(5);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, KillStopsWithoutCompleting) {
    int completions = 0, partCompletions = 0;
    SequenceHandle s = Sequence(scene)
                           .Append(LocalMove(*box, {1, 0, 0}, 1.0f).OnComplete([&] { ++partCompletions; }))
                           .OnComplete([&] { ++completions; });
    Frames(3);
    const float x = X();
    EXPECT_GT(x, 0.0f);
    s.Kill();
    // Two seconds are more than the move had left, so a sequence still running would have finished
    // and called back.
    Frames(20);
    EXPECT_EQ(X(), x);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(partCompletions, 0);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(s.IsComplete());
    s.Restart();
    Frames(20);
    EXPECT_EQ(X(), x) << "a killed sequence stays killed";
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(TweenSequenceTest, LoopsReplayThePartsFromTheStart) {
    int parts = 0, completions = 0;
    SequenceHandle s = Sequence(scene)
                           .Append(LocalMove(*box, {1, 0, 0}, 0.2f).OnComplete([&] { ++parts; }))
                           .Append(LocalMove(*box, {0, 0, 0}, 0.2f))
                           .SetLoops(3, LoopType::Yoyo)
                           .OnComplete([&] { ++completions; });
    // Yoyo was asked for, but a sequence replays its parts forwards and reports Restart.
    EXPECT_EQ(s.Get()->GetLoopType(), LoopType::Restart);
    EXPECT_NEAR(s.Duration(), 1.2, 1e-6);
    Frames(2);
    EXPECT_EQ(X(), 1.0f);
    // Frame 11, at 1.1 s: the first move has ended at 0.2, 0.6 and 1.0 s, while the third loop
    // still has 0.1 s to go.
    Frames(9);
    EXPECT_EQ(parts, 3);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(X(), 0.0f);
}

TEST_F(TweenSequenceTest, SequencesNestAndRefuseCycles) {
    SequenceHandle inner = Sequence(scene).Append(LocalMove(*box, {1, 0, 0}, 0.2f)).AppendInterval(0.3f);
    SequenceHandle outer = Sequence(scene).Append(inner).Append(LocalMove(*box, {2, 0, 0}, 0.5f));
    EXPECT_NEAR(outer.Duration(), 1.0, 1e-6);
    // Both the inner sequence and the loose move have passed into the outer one.
    EXPECT_EQ(Registered(), 1u);

    // Append reports a refusal by returning false, and the part count checked below shows that a
    // refused part leaves nothing behind.
    EXPECT_FALSE(inner.GetSequence()->Append(outer.Shared())) << "a sequence cannot hold its parent";
    EXPECT_FALSE(outer.GetSequence()->Append(outer.Shared()));
    EXPECT_FALSE(Sequence(scene).GetSequence()->Append(inner.Shared())) << "already in a sequence";
    EXPECT_EQ(outer.GetSequence()->PartCount(), 2u);

    // Parts are steered by their sequence only.
    inner.Pause();
    inner.Kill();
    // At 0.5 s the inner sequence, 0.2 s of move and 0.3 s of pause, is just complete, so neither
    // the Pause nor the Kill above had any effect.
    Frames(5);
    EXPECT_EQ(X(), 1.0f);
    EXPECT_TRUE(inner.IsComplete());
    Frames(5);
    EXPECT_TRUE(outer.IsComplete());
    EXPECT_EQ(X(), 2.0f);
}

TEST_F(TweenSequenceTest, EmptyAndEndlessSequencesDoNotHang) {
    int completions = 0;
    SequenceHandle empty = Sequence(scene).OnComplete([&] { ++completions; });
    // A round without length uses up none of the step's time, so looping until the time is spent
    // would not end. Both this sequence and the one with two zero pauses have to return from the
    // step and stay playing.
    SequenceHandle endless = Sequence(scene).SetLoops(-1);
    SequenceHandle pauses = Sequence(scene).AppendInterval(0.0f).AppendInterval(0.0f).SetLoops(-1);
    Frames(2);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(endless.IsPlaying());
    EXPECT_TRUE(pauses.IsPlaying());
}

}  // namespace
}  // namespace eng
