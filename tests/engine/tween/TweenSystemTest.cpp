/*
 * Checks the rules by which the tween system runs many tweens at once. Within a step tweens are
 * applied in the order they were started, so the latest one on a property decides what is shown,
 * and restarting or resuming moves a tween to the end of that order. Other tests destroy targets,
 * or start and kill tweens from callbacks, in the middle of a step. The last part runs scripted
 * scenes twice, with handles released and with handles held, to show that dropping superseded
 * tweens changes no visible value.
 */
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TweenTestScene.h"
#include "engine/core/Component.h"
#include "engine/tween/Tweens.h"

namespace eng {
namespace {

class TweenSystemTest : public test::TweenScene {};

TEST_F(TweenSystemTest, TheTweenStartedLastDecidesUntilItEnds) {
    TweenHandle a = LocalRotate(*box, {0, 90, 0}, 4.0f).SetEase(Ease::Linear);
    // Without auto-kill b stays available after completing, which the restart further down needs.
    TweenHandle b = LocalRotate(*box, {0, -90, 0}, 1.0f).SetEase(Ease::Linear).SetAutoKill(false);
    for (int i = 0; i < 10; ++i) {
        scene.Step(0.1f);
        EXPECT_LT(Yaw(*box), 0.0f) << "b was started last";
    }
    EXPECT_NEAR(Yaw(*box), -90.0f, 1e-3f);
    EXPECT_TRUE(b.IsComplete());
    Frames(1);
    // Eleven frames in, a stands at 90 * 1.1 / 4 = 24.75 degrees: it kept its own time while b
    // covered it.
    EXPECT_NEAR(Yaw(*box), 90.0f * 1.1f / 4.0f, 1e-3f) << "b is done, a shows again";
    Frames(9);  // a at 45 degrees

    // Restarting b starts it again: it decides once more, setting off from what a shows.
    b.Restart();
    Frames(1);
    const float aNow = 90.0f * 2.1f / 4.0f;
    // In this step a is applied first and reaches 47.25; b starts from there and covers a tenth of
    // the way to -90, giving about 33.5.
    EXPECT_NEAR(Yaw(*box), aNow + (-90.0f - aNow) * 0.1f, 1e-2f);
}

TEST_F(TweenSystemTest, RestartingOrResumingCountsAsStarting) {
    // Which tween decides shows in the direction the scale moves.
    TweenHandle shrink = Scale(*box, {0.5f, 0.5f, 0.5f}, 10.0f).SetEase(Ease::Linear);
    TweenHandle grow = Scale(*box, {3, 3, 3}, 10.0f).SetEase(Ease::Linear);
    // Runs one step and returns the change in scale: positive while grow decides, negative while
    // shrink does.
    auto moves = [&] {
        const float before = box->transform.LocalScale().x;
        scene.Step(0.1f);
        return box->transform.LocalScale().x - before;
    };
    Frames(1);
    EXPECT_GT(moves(), 0.0f);
    shrink.Restart();
    // The changeover step mixes the values of two tweens. Letting it pass makes moves() compare
    // two values of the same tween.
    Frames(1);
    EXPECT_LT(moves(), 0.0f);
    grow.Pause();
    // No frame in between is needed here, as shrink was already deciding before the pause.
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
    // At 0.3 s the sequence is still in its first part, on box. The part on plate has not begun,
    // yet losing plate ends the whole sequence.
    Frames(3);
    scene.Destroy(plate);
    Frames(1);  // plate goes at the end of this frame
    // Two seconds exceed both durations, so a surviving tween would have completed and been
    // counted.
    Frames(20);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(seq.IsActive()) << "a sequence goes with any of its targets";
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(TweenSystemTest, ATargetDestroyedByACallbackInTheSameStepIsNotTouched) {
    GameObject* plate = scene.CreateObject("Plate");
    LocalMove(*box, {1, 0, 0}, 0.1f).OnComplete([&] { scene.DestroyImmediate(plate); });
    // Started second, so its turn in the first step comes just after the callback has destroyed
    // its target.
    TweenHandle late = LocalMove(*plate, {1, 0, 0}, 1.0f);  // applied after the first
    Frames(3);
    EXPECT_FALSE(late.IsActive());
    EXPECT_EQ(Registered(), 0u);
}

TEST_F(TweenSystemTest, CallbacksMayStartAndKillTweens) {
    GameObject* second = scene.CreateObject("Second");
    GameObject* third = scene.CreateObject("Third");
    GameObject* fourth = scene.CreateObject("Fourth");
    // Declared ahead of the callback, which captures them by reference. Two are assigned after it
    // is set up but before the step in which it runs.
    TweenHandle killed, started, resumed;
    LocalMove(*box, {1, 0, 0}, 0.1f).OnComplete([&] {
        killed.Kill();
        started = LocalMove(*third, {1, 0, 0}, 0.1f);
        resumed.Play();
    });
    killed = LocalMove(*second, {1, 0, 0}, 1.0f);
    resumed = LocalMove(*fourth, {1, 0, 0}, 0.1f).Pause();  // after the first in the step's order
    // One frame completes the first tween, so its callback runs while the others are still waiting
    // for their turn.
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
    // The callback sets the position back to 0 before restarting, so the next round has a distance
    // to cover. Three rounds of 0.2 s fit easily into the 20 frames, which leaves time for a wrong
    // fourth to show.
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
    // The tween moves box, which stays alive; the link alone ties its life to customer.
    TweenHandle t = LocalMove(*box, {1, 0, 0}, 1.0f).SetLink(*customer).OnComplete([&] { ++completions; });
    Frames(2);
    scene.Destroy(customer);
    Frames(20);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 0);
    // Dropped soon after 0.2 s of its 1 s, so it stopped short of the end although two more
    // seconds went by.
    EXPECT_LT(box->transform.LocalPosition().x, 1.0f);
}

// Writes x = 100 in each Update and records what LateUpdate finds, so a tween applied outside the
// gap between the two would leave a recorded 100.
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
        // The scene ends with this block while the handle outside it remains, so the calls below
        // reach a tween whose scene is gone.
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

// Tweens nobody holds are dropped once a later one decides their property for longer. Each case
// runs twice, once letting go of its handles and once keeping them all (held tweens are never
// dropped): what the objects show, and what callbacks see, must match bit for bit.
struct Supersession {
    const char* name;
    // Number of steps to run; `start` is called once before each of them.
    int frames;
    // Starts the frame's tweens; `keep` holds a handle in the keeping run only.
    std::function<void(int frame, GameObject& box, GameObject& other, const std::function<TweenHandle(TweenHandle)>& keep,
                       std::vector<float>& seen)>
        start;
    bool unevenFrames;
    bool drops;  // whether letting go keeps far fewer tweens
};

// What one run leaves for comparison: per frame ten values for each of two objects (position 3,
// rotation 4, scale 3), the values callbacks saw, and the highest number of registered tweens.
struct SupersessionRun {
    std::vector<std::array<float, 20>> shown;
    std::vector<float> seen;
    size_t most = 0;
};

// Plays one case in a scene of its own, so that the two runs share nothing but the script.
SupersessionRun RunSupersession(const Supersession& c, bool keepAll) {
    SupersessionRun run;
    Scene scene;
    GameObject* box = scene.CreateObject("Box");
    GameObject* other = scene.CreateObject("Other");
    std::vector<TweenHandle> kept;
    // Returns the handle in both modes, so the script is the same; only the keeping run also
    // stores a copy that lasts until the end.
    const std::function<TweenHandle(TweenHandle)> keep = [&](TweenHandle h) {
        if (keepAll) kept.push_back(h);
        return h;
    };
    for (int k = 0; k < c.frames; ++k) {
        c.start(k, *box, *other, keep, run.seen);
        // Uneven frames cycle through 0.007, 0.020 and 0.033 s.
        scene.Step(c.unevenFrames ? 0.007f + 0.013f * static_cast<float>(k % 3) : 1.0f / 60.0f);
        std::array<float, 20> s{};
        size_t n = 0;
        for (const GameObject* o : {box, other}) {
            const Transform& t = o->transform;
            const Vec3 p = t.LocalPosition(), sc = t.LocalScale();
            const Quat q = t.LocalRotation();
            for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, sc.x, sc.y, sc.z}) s[n++] = v;
        }
        run.shown.push_back(s);
        run.most = std::max(run.most, scene.System<TweenSystem>().Count());
    }
    return run;
}

TEST(TweenSupersession, DroppingSupersededTweensChangesNothingShown) {
    const Supersession cases[] = {
        {"a door turned anew every step", 150,
         [](int k, GameObject& box, GameObject&, auto& keep, auto&) {
             // The target flips between 90 and 0 degrees, but the duration stays at 1 s, so a
             // later turn always outlasts the earlier ones.
             keep(LocalRotate(box, {0, k % 60 < 40 ? 90.0f : 0.0f, 0}, 1.0f));
         },
         false, true},
        {"uneven frame times", 150,
         [](int k, GameObject& box, GameObject&, auto& keep, auto&) {
             keep(LocalRotate(box, {0, k % 50 < 30 ? 90.0f : -30.0f, 0}, 1.0f));
         },
         true, true},
        {"two objects turned in turn", 120,
         [](int k, GameObject& box, GameObject& other, auto& keep, auto&) {
             // Steps alternate between the objects, so a turn may replace earlier ones on its own
             // object but not those on the other.
             keep(LocalRotate(k % 2 ? box : other, {0, 90, 0}, 0.8f));
         },
         false, true},
        {"moves and jumps write the same position", 120,
         [](int k, GameObject& box, GameObject&, auto& keep, auto&) {
             // Two kinds of tween with equal durations write one property, so a jump must be able
             // to replace a move and the reverse.
             if (k % 2) keep(LocalMove(box, {static_cast<float>(k % 7), 0, 1}, 1.0f));
             else keep(LocalJump(box, {1, 0, static_cast<float>(k % 5)}, 0.5f, 2, 1.0f));
         },
         false, true},
        {"a shorter later turn lets the earlier show again", 150,
         [](int k, GameObject& box, GameObject&, auto& keep, auto&) {
             // The second turn ends near frame 40 and the first runs until about 120, so the first
             // is covered only for a while and has to survive.
             if (k == 0) keep(LocalRotate(box, {0, 90, 0}, 2.0f));
             if (k == 10) keep(LocalRotate(box, {0, -90, 0}, 0.5f));
         },
         false, false},
        {"a scale does not supersede a turn", 120,
         [](int k, GameObject& box, GameObject&, auto& keep, auto&) {
             // The scales outlast this turn and replace one another, but they write a different
             // property, so the turn must stay.
             if (k == 0) keep(LocalRotate(box, {0, 120, 0}, 1.0f));
             keep(Scale(box, {1.0f + static_cast<float>(k % 4), 1, 1}, 1.5f));
         },
         false, true},
        {"a callback between two turns sees the earlier's value", 90,
         [](int k, GameObject& box, GameObject& other, auto& keep, auto& seen) {
             if (k == 0) keep(LocalRotate(box, {0, 90, 0}, 1.0f));
             if (k == 1) {
                 // The callback runs in a later step, after this lambda has returned, so it holds
                 // a copied pointer; `seen` lives in the run's result.
                 GameObject* b = &box;
                 LocalMove(other, {1, 0, 0}, 0.5f).OnComplete([b, &seen] { seen.push_back(b->transform.LocalRotation().y); });
             }
             // This turn outlasts the first, but the move on the other object is applied between
             // them, and its callback reads the rotation before this turn overwrites it.
             if (k == 2) keep(LocalRotate(box, {0, -90, 0}, 1.0f));
         },
         false, false},
        {"a turn with a callback is never dropped", 100,
         [](int k, GameObject& box, GameObject&, auto& keep, auto& seen) {
             // Not passed to `keep`, so nobody holds it in either run; its callback is what must
             // protect it.
             if (k == 0) LocalRotate(box, {0, 90, 0}, 1.0f).OnComplete([&seen] { seen.push_back(1); });
             if (k > 0) keep(LocalRotate(box, {0, -90, 0}, 1.0f));
         },
         false, true},
    };
    for (const Supersession& c : cases) {
        SCOPED_TRACE(c.name);
        const SupersessionRun free = RunSupersession(c, false), held = RunSupersession(c, true);
        ASSERT_EQ(free.shown.size(), held.shown.size());
        // Compared without tolerance. ASSERT stops at the first difference, which names the frame
        // where the runs part.
        for (size_t k = 0; k < free.shown.size(); ++k)
            for (size_t v = 0; v < free.shown[k].size(); ++v)
                ASSERT_EQ(free.shown[k][v], held.shown[k][v]) << "frame " << k << ", value " << v;
        EXPECT_EQ(free.seen, held.seen);
        if (c.drops) {
            EXPECT_LE(free.most, 4u);
            // In the door case 1 s turns start every 1/60 s, so with all handles held about 60
            // overlap.
            EXPECT_GT(held.most, 20u);
        } else {
            // Nothing may be dropped in these cases, so the peaks agree.
            EXPECT_EQ(free.most, held.most);
        }
    }
}

}  // namespace
}  // namespace eng
