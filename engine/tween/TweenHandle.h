#pragma once
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace eng {

/// What game code keeps of a tween (fine as a component field). Copies share the tween.
/// Every call on an empty handle, or on a killed tween, does nothing; the queries then
/// answer "not playing, not complete".
/// Setters return the handle for chaining:
///   pop_ = eng::Scale(gameObject(), {1.2f, 1.2f, 1.2f}, 0.1f).SetLoops(2, eng::LoopType::Yoyo);
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<Tween> tween) : tween_(std::move(tween)) {}

    TweenHandle SetEase(Ease ease);
    /// `count` -1 loops forever; with Yoyo, 2 loops go to the end and back.
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart);
    TweenHandle SetAutoKill(bool autoKill);
    TweenHandle OnComplete(std::function<void()> callback);
    /// Drops the tween once `object` is destroyed (for callbacks into another object).
    TweenHandle SetLink(GameObject& object);
    TweenHandle Pause();
    TweenHandle Play();
    void Restart();
    void Kill();

    bool IsPlaying() const { return tween_ && tween_->IsPlaying(); }
    bool IsComplete() const { return tween_ && tween_->IsComplete(); }
    /// Set and not killed.
    bool IsActive() const { return tween_ && tween_->IsActive(); }
    /// Seconds for all loops (infinity when endless); 0 for an empty handle.
    double Duration() const { return tween_ ? tween_->Duration() : 0.0; }
    double Elapsed() const { return tween_ ? tween_->Elapsed() : 0.0; }

    bool IsSet() const { return tween_ != nullptr; }
    void Reset() { tween_.reset(); }
    Tween* Get() const { return tween_.get(); }
    const std::shared_ptr<Tween>& Shared() const { return tween_; }

protected:
    std::shared_ptr<Tween> tween_;
};

}  // namespace eng
