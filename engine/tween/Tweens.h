#pragma once
// Factories of the tweens game code uses. Each new tween plays at once (from the next tween
// step of its scene), eases with OutQuad, and is killed after it completes unless told
// otherwise. Durations in seconds, positions and scales local to the parent.
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/tween/SequenceHandle.h"
#include "engine/tween/TweenHandle.h"

namespace eng {

/// Moves the local position in a straight line to `endLocal`.
TweenHandle LocalMove(GameObject& target, Vec3 endLocal, float duration);
/// Moves the local position to `endLocal` in `numJumps` hops rising `jumpPower` above the
/// straight line (see TransformTween::LocalJump).
TweenHandle LocalJump(GameObject& target, Vec3 endLocal, float jumpPower, int numJumps, float duration);
/// Turns the local rotation to `eulerDegrees` (z, x, then y, as Quat::Euler) the shorter way.
TweenHandle LocalRotate(GameObject& target, Vec3 eulerDegrees, float duration);
/// Scales (local scale) to `endScale`.
TweenHandle Scale(GameObject& target, Vec3 endScale, float duration);
/// An empty sequence of `scene`, playing; append parts, or Pause() it to keep for later.
SequenceHandle Sequence(Scene& scene);

}  // namespace eng
