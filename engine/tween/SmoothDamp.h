#pragma once
#include "engine/core/Math.h"

namespace eng {

/// Moves `current` towards `target` like a critically damped spring (camera follow and the
/// like). `velocity` (units per second) is carried between calls: keep it per follower, start
/// at zero. `smoothTime` is about the time to get there (seconds, at least 0.0001); the speed
/// is held to `maxSpeed`. All three axes move together, and the point never passes the
/// target: a step that would is cut at the target, with the velocity set to zero. Coming
/// within 1e-5 of the target (relative to its size, at least 1) counts as arriving, likewise.
/// `dt` <= 0 leaves the point where it is.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt);

}  // namespace eng
