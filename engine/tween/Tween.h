#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace eng {

class TweenSequence;
class TweenSystem;

/// How a tween with several loops plays them.
enum class LoopType {
    Restart,      ///< every loop goes from the start value to the end value
    Yoyo,         ///< loops alternate forwards and backwards (two loops: there and back)
    Incremental,  ///< every loop goes on from where the last ended, by the same change
};

/// Scene-file names: "Restart", "Yoyo", "Incremental".
template <>
struct EnumNames<LoopType> {
    static std::vector<std::pair<const char*, LoopType>> Names();
};

/// Base of every tween: its timing, loops, playback state and completion callback.
/// A tween lives in its scene's TweenSystem (which steps it each frame) or inside a sequence
/// (which steps it when it gets there). Game code reaches it through a TweenHandle.
///
/// Start values are taken when the tween begins: on its first step, on each Restart, and each
/// time a sequence reaches it. Completion sets the exact end value, then fires OnComplete.
class Tween {
public:
    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    /// Time curve of each loop. No effect on sequences (their parts have their own eases).
    void SetEase(Ease ease) { ease_ = ease; }
    Ease GetEase() const { return ease_; }
    /// Number of loops (-1 or any negative: forever; 0 counts as 1) and how they follow each other.
    virtual void SetLoops(int count, LoopType type);
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    /// With auto-kill (the default) a top-level tween is killed after it completes; without it,
    /// it stays in the system, complete, and can be restarted.
    void SetAutoKill(bool autoKill) { autoKill_ = autoKill; }
    bool AutoKill() const { return autoKill_; }
    /// Called once per completion, after the end value is applied; replaces an earlier callback.
    void OnComplete(std::function<void()> callback) { onComplete_ = std::move(callback); }
    /// The tween is dropped (silently, like a destroyed target) once `object` is destroyed.
    /// For tweens whose callback reaches into an object other than the targets.
    void SetLink(GameObject& object) { link_ = &object; }

    /// Plays (or resumes) a top-level tween; counts as starting it for "the last started
    /// decides". No effect on a complete, killed or nested tween.
    void Play();
    void Pause();
    /// From the beginning (start values taken afresh), playing. Works on complete tweens that
    /// are not yet killed.
    void Restart();
    /// Stops for good, without completing and without the callback. Nested tweens are killed
    /// with their sequence only.
    void Kill();

    /// A nested tween plays while its sequence plays and is at it.
    bool IsPlaying() const;
    bool IsComplete() const { return complete_; }
    /// False once killed (by Kill, auto-kill, a destroyed target or the end of the scene).
    bool IsActive() const { return !killed_; }
    bool IsNested() const { return parent_ != nullptr; }
    /// Seconds for all loops; infinity with endless loops.
    double Duration() const;
    /// Seconds played since the tween last began.
    double Elapsed() const { return position_; }

protected:
    Tween() = default;

    /// Slack for sums of float durations: a tween this close to its end counts as done.
    static constexpr double kTimeEpsilon = 1e-5;

    /// Seconds of one loop.
    virtual double LoopDuration() const = 0;
    /// Takes the start values (the beginning of a run).
    virtual void Begin() = 0;
    /// Moves on by `dt` seconds and applies values. Returns the unused seconds once the whole
    /// tween (all loops) is done, nothing while it goes on.
    virtual std::optional<double> Run(double dt) = 0;
    /// Back to the beginning: not begun, not complete. Sequences reset their parts too.
    virtual void ResetRun();
    /// True while every object the tween touches still exists.
    virtual bool TargetsAlive() const { return !link_.IsSet() || link_.Get() != nullptr; }
    /// For a tween that writes one property of one object and reads nothing but that property
    /// when it begins: the object, with `*property` telling the property (tweens of one class
    /// that write the same property give the same number). Nullptr for anything else.
    virtual const GameObject* Drives(int* property) const {
        (void)property;
        return nullptr;
    }
    /// On being killed: drops the callback so that captures referring back to the tween do not
    /// keep it alive. Sequences kill their parts too.
    virtual void OnKilled() { onComplete_ = nullptr; }

    /// Where in a loop `position` seconds are: the loop index and the time fraction, already
    /// turned around for the backward loops of a yoyo. Past the end: the last loop's end.
    struct LoopPoint {
        int loop = 0;
        double fraction = 0;
    };
    LoopPoint PointAt(double position) const;

    /// Steps the tween by `dt` (beginning it first if needed); fires OnComplete when it
    /// completes. Returns the unused seconds once complete.
    std::optional<double> Advance(double dt);

    double position_ = 0;
    /// Bumped by Restart and Kill; a step notices that a callback restarted or killed the
    /// tween under it and stops.
    uint64_t runId_ = 0;
    bool killed_ = false;

private:
    friend class TweenSequence;
    friend class TweenSystem;

    void MarkKilled();

    Ease ease_ = kDefaultEase;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool autoKill_ = true;
    bool playing_ = true;
    bool begun_ = false;
    bool complete_ = false;
    std::function<void()> onComplete_;
    Ref<GameObject> link_;
    TweenSystem* system_ = nullptr;     // set while registered with a system
    TweenSequence* parent_ = nullptr;   // set while part of a sequence
    uint64_t startSerial_ = 0;          // when it was last started, for the system's order
};

}  // namespace eng
