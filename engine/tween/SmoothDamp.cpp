#include "engine/tween/SmoothDamp.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Arrival distance per unit of the target's size (relative, so rounding of large coordinates
// still counts as there).
constexpr float kArrival = 1e-5f;
}  // namespace

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed, float dt) {
    if (!(dt > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Polynomial stand-in for exp(-x) (Game Programming Gems 4), good for the step sizes of a frame.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vec3 change = current - target;
    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    const float sqr = change.SqrLength();
    if (sqr > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqr));
    const Vec3 pulledTarget = current - change;

    const Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * decay;
    Vec3 out = pulledTarget + (change + temp) * decay;

    // Past the target along the way we came: stop there. Within a hair of it: arrived (the
    // approach is asymptotic and would otherwise hang a rounding step short, still creeping).
    const float hair = kArrival * std::max({1.0f, std::fabs(target.x), std::fabs(target.y), std::fabs(target.z)});
    if (Dot(target - current, out - target) > 0.0f || (out - target).SqrLength() <= hair * hair) {
        velocity = {};
        return target;
    }
    return out;
}

}  // namespace eng
