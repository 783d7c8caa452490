/*
 * Gives the building calls of a sequence a SequenceHandle as result, so a chain can go on to
 * Append after a setter that TweenHandle also has. The setters pass straight to the base class;
 * only the two Append calls reach into the sequence itself.
 */
#include "engine/tween/SequenceHandle.h"

namespace eng {

// On an empty handle nothing is added and the chain still continues.
SequenceHandle SequenceHandle::Append(const TweenHandle& tween) {
    if (auto* s = GetSequence()) s->Append(tween.Shared());
    return *this;
}

SequenceHandle SequenceHandle::AppendInterval(float seconds) {
    if (auto* s = GetSequence()) s->AppendInterval(seconds);
    return *this;
}

SequenceHandle SequenceHandle::SetLoops(int count, LoopType type) {
    TweenHandle::SetLoops(count, type);
    return *this;
}

SequenceHandle SequenceHandle::SetAutoKill(bool autoKill) {
    TweenHandle::SetAutoKill(autoKill);
    return *this;
}

SequenceHandle SequenceHandle::OnComplete(std::function<void()> callback) {
    TweenHandle::OnComplete(std::move(callback));
    return *this;
}

SequenceHandle SequenceHandle::SetLink(GameObject& object) {
    TweenHandle::SetLink(object);
    return *this;
}

SequenceHandle SequenceHandle::Pause() {
    TweenHandle::Pause();
    return *this;
}

SequenceHandle SequenceHandle::Play() {
    TweenHandle::Play();
    return *this;
}

}  // namespace eng
