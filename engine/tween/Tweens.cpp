/*
 * Builds tweens and registers them with the tween system of the target's scene, or of the given
 * scene for a sequence. The transform factories first ask that system for a spare to remake, and a
 * null spare means a new tween is made.
 */
#include "engine/tween/Tweens.h"

#include "engine/tween/TransformTween.h"
#include "engine/tween/TweenSystem.h"

namespace eng {

namespace {

TweenSystem& SystemOf(GameObject& target) { return target.GetScene().System<TweenSystem>(); }

TweenHandle Started(GameObject& target, std::shared_ptr<Tween> tween) {
    // Add gets a copy of the pointer, so the system and the returned handle share ownership.
    SystemOf(target).Add(tween);
    return TweenHandle(std::move(tween));
}

}  // namespace

TweenHandle LocalMove(GameObject& target, Vec3 endLocal, float duration) {
    return Started(target, TransformTween::LocalMove(target, endLocal, duration, SystemOf(target).TakeSpare()));
}

TweenHandle LocalJump(GameObject& target, Vec3 endLocal, float jumpPower, int numJumps, float duration) {
    return Started(target, TransformTween::LocalJump(target, endLocal, jumpPower, numJumps, duration, SystemOf(target).TakeSpare()));
}

TweenHandle LocalRotate(GameObject& target, Vec3 eulerDegrees, float duration) {
    return Started(target, TransformTween::LocalRotate(target, Quat::Euler(eulerDegrees), duration, SystemOf(target).TakeSpare()));
}

TweenHandle Scale(GameObject& target, Vec3 endScale, float duration) {
    return Started(target, TransformTween::Scale(target, endScale, duration, SystemOf(target).TakeSpare()));
}

SequenceHandle Sequence(Scene& scene) {
    auto sequence = std::make_shared<TweenSequence>();
    // Registered while still empty: unless parts are appended or it is paused before its first
    // step, it completes there and is killed.
    scene.System<TweenSystem>().Add(sequence);
    return SequenceHandle(std::move(sequence));
}

}  // namespace eng
