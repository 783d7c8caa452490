/*
 * Forwards each call to the shared tween if there is one, and otherwise does nothing.
 */
#include "engine/tween/TweenHandle.h"

namespace eng {

TweenHandle TweenHandle::SetEase(Ease ease) {
    if (tween_) tween_->SetEase(ease);
    // The returned copy shares the same tween, so every call in a chain acts on that one tween.
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) {
    if (tween_) tween_->SetLoops(count, type);
    return *this;
}

TweenHandle TweenHandle::SetAutoKill(bool autoKill) {
    if (tween_) tween_->SetAutoKill(autoKill);
    return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) {
    // With an empty handle the callback is discarded, not kept for a later tween.
    if (tween_) tween_->OnComplete(std::move(callback));
    return *this;
}

TweenHandle TweenHandle::SetLink(GameObject& object) {
    if (tween_) tween_->SetLink(object);
    return *this;
}

TweenHandle TweenHandle::Pause() {
    if (tween_) tween_->Pause();
    return *this;
}

TweenHandle TweenHandle::Play() {
    if (tween_) tween_->Play();
    return *this;
}

void TweenHandle::Restart() {
    if (tween_) tween_->Restart();
}

void TweenHandle::Kill() {
    if (tween_) tween_->Kill();
}

}  // namespace eng
