#pragma once
#include <functional>
#include <memory>

#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenSequence.h"

namespace eng {

/// A TweenHandle to a sequence, with the building calls. A prepared animation:
///   open_ = eng::Sequence(scene()).SetAutoKill(false).Pause();
///   open_.Append(eng::LocalRotate(door, {0, 90, 0}, 0.3f)).AppendInterval(1.0f);
///   ... later: open_.Restart();
class SequenceHandle : public TweenHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::shared_ptr<TweenSequence> sequence) : TweenHandle(std::move(sequence)) {}

    /// Adds `tween` at the end (it no longer plays on its own). See TweenSequence::Append.
    SequenceHandle Append(const TweenHandle& tween);
    SequenceHandle AppendInterval(float seconds);

    /// Restart is the only loop type of a sequence.
    SequenceHandle SetLoops(int count, LoopType type = LoopType::Restart);
    SequenceHandle SetAutoKill(bool autoKill);
    SequenceHandle OnComplete(std::function<void()> callback);
    SequenceHandle SetLink(GameObject& object);
    SequenceHandle Pause();
    SequenceHandle Play();
    /// A sequence has no ease of its own; its parts do.
    TweenHandle SetEase(Ease) = delete;

    TweenSequence* GetSequence() const { return static_cast<TweenSequence*>(tween_.get()); }
};

}  // namespace eng
