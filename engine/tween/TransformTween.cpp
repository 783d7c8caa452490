/*
 * Animates one transform property of a GameObject: position, position with hops, rotation or
 * scale. A factory call stores the end value, Begin reads the start value from the object, and Run
 * advances the clock and has Apply write the pose. Begin must therefore come before Run. Each pose
 * is computed from the stored start and end, not from the last frame, so rounding does not build
 * up and other writes to the same property are overwritten.
 */
#include "engine/tween/TransformTween.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace eng {

namespace {

// Lands exactly on the ends: a finished tween must show its end value, not a rounding of it.
Vec3 Blend(Vec3 a, Vec3 b, float t) {
    if (t == 0.0f) return a;
    if (t == 1.0f) return b;
    return a + (b - a) * t;
}

}  // namespace

// A negative or NaN duration becomes 0. The target's current pose is not read here; that waits for
// Begin.
TransformTween::TransformTween(Kind kind, GameObject& target, float duration)
    : kind_(kind), target_(&target), duration_(std::max(0.0, double(duration))) {}

std::shared_ptr<TransformTween> TransformTween::Make(Kind kind, GameObject& target, float duration,
                                                    std::shared_ptr<TransformTween> spare) {
    if (!spare) return std::shared_ptr<TransformTween>(new TransformTween(kind, target, duration));
    // Made anew in the same place: every field as a new tween has it.
    TransformTween* t = spare.get();
    // The object is rebuilt in its own storage, so the shared_ptr and its control block stay valid
    // and no allocation is needed for it. Anyone else still holding `spare` would see their tween
    // turn into the new one, so pass one that is no longer in use.
    t->~TransformTween();
    new (t) TransformTween(kind, target, duration);
    return spare;
}

std::shared_ptr<TransformTween> TransformTween::LocalMove(GameObject& target, Vec3 endLocal, float duration,
                                                          std::shared_ptr<TransformTween> spare) {
    std::shared_ptr<TransformTween> t = Make(Kind::Move, target, duration, std::move(spare));
    t->endVec_ = endLocal;
    return t;
}

std::shared_ptr<TransformTween> TransformTween::LocalJump(GameObject& target, Vec3 endLocal, float jumpPower,
                                                          int numJumps, float duration,
                                                          std::shared_ptr<TransformTween> spare) {
    std::shared_ptr<TransformTween> t = Make(Kind::Jump, target, duration, std::move(spare));
    t->endVec_ = endLocal;
    t->jumpPower_ = jumpPower;
    // With 0 jumps the arc in JumpAt would be flat, so at least one is kept.
    t->numJumps_ = std::max(numJumps, 1);
    return t;
}

std::shared_ptr<TransformTween> TransformTween::LocalRotate(GameObject& target, Quat endLocal, float duration,
                                                            std::shared_ptr<TransformTween> spare) {
    std::shared_ptr<TransformTween> t = Make(Kind::Rotate, target, duration, std::move(spare));
    // Begin takes an arc cosine of the turn's w, which is half the angle only for unit
    // quaternions.
    t->endRot_ = endLocal.Normalized();
    return t;
}

std::shared_ptr<TransformTween> TransformTween::Scale(GameObject& target, Vec3 endScale, float duration,
                                                      std::shared_ptr<TransformTween> spare) {
    std::shared_ptr<TransformTween> t = Make(Kind::Scale, target, duration, std::move(spare));
    t->endVec_ = endScale;
    return t;
}

bool TransformTween::TargetsAlive() const { return target_.Get() != nullptr && Tween::TargetsAlive(); }

// Jump reports Move's number so that both count as the same property of the object. The result is
// null once the target is gone, though `property` is still written.
const GameObject* TransformTween::Drives(int* property) const {
    // A move and a jump both write the local position.
    *property = kind_ == Kind::Jump ? static_cast<int>(Kind::Move) : static_cast<int>(kind_);
    return target_.Get();
}

void TransformTween::Begin() {
    GameObject* o = target_.Get();
    if (!o) return;
    const Transform& tr = o->transform;
    switch (kind_) {
        case Kind::Move:
        case Kind::Jump: startVec_ = tr.LocalPosition(); break;
        case Kind::Scale: startVec_ = tr.LocalScale(); break;
        case Kind::Rotate: {
            startRot_ = tr.LocalRotation().Normalized();
            // The turn that takes start to end when multiplied from the left, the same order Apply
            // uses. From no rotation to 270 degrees about y, w is -0.707; flipping the signs gives
            // 90 degrees about -y, the short way round.
            Quat turn = (endRot_ * startRot_.Inverse()).Normalized();
            // q and -q are the same rotation; the one with w >= 0 turns by at most 180 degrees.
            if (turn.w < 0) turn = {-turn.x, -turn.y, -turn.z, -turn.w};
            // Rounding can push w just past 1, where acos would return NaN.
            const float w = std::clamp(turn.w, -1.0f, 1.0f);
            turnDegrees_ = 2.0f * std::acos(w) * kRad2Deg;
            const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
            // s is the sine of half the angle. Near zero there is hardly any turn and the division
            // would blow up, so an arbitrary axis does.
            turnAxis_ = s > 1e-6f ? Vec3{turn.x / s, turn.y / s, turn.z / s} : Vec3{0, 1, 0};
            break;
        }
    }
}

// Returns the time left over once the tween has finished, or nullopt while it is still running.
// With Duration() 0.5 and position 0.49, a dt of 0.02 ends it and hands back 0.01. A negative loop
// count never finishes.
std::optional<double> TransformTween::Run(double dt) {
    const double total = Duration();
    const double pos = position_ + dt;
    if (Loops() >= 0 && pos >= total - kTimeEpsilon) {
        position_ = total;
        Apply(PointAt(total));
        // The epsilon may end the tween slightly early, which must not give a negative remainder.
        return std::max(0.0, pos - total);
    }
    position_ = pos;
    Apply(PointAt(pos));
    return std::nullopt;
}

Vec3 TransformTween::JumpAt(float f, float eased) const {
    if (f <= 0.0f) return startVec_;
    if (f >= 1.0f) return endVec_;
    // The ease shapes x and z only; height follows plain time, so the hops keep an even rhythm.
    Vec3 p{startVec_.x + (endVec_.x - startVec_.x) * eased, startVec_.y + (endVec_.y - startVec_.y) * f,
           startVec_.z + (endVec_.z - startVec_.z) * eased};
    const float hops = f * float(numJumps_);
    // Position within the current hop, from 0 to 1. With two jumps, f = 0.75 gives hops = 1.5 and
    // phase 0.5, the top of the second hop. The two OutQuad halves together form the parabola 4 *
    // phase * (1 - phase).
    const float phase = hops - std::min(std::floor(hops), float(numJumps_ - 1));
    const float rise = phase < 0.5f ? Evaluate(Ease::OutQuad, 2.0f * phase) : Evaluate(Ease::OutQuad, 2.0f - 2.0f * phase);
    p.y += jumpPower_ * rise;
    return p;
}

void TransformTween::Apply(LoopPoint point) {
    GameObject* o = target_.Get();
    // Run's clock has already moved on by now; without a target only the write is skipped.
    if (!o) return;
    Transform& tr = o->transform;
    const float f = float(point.fraction);
    const float e = Evaluate(GetEase(), f);
    // Incremental loops go on by the whole change once per loop already played.
    const float done = GetLoopType() == LoopType::Incremental ? float(point.loop) : 0.0f;
    // For a move in x from 0 to 10 with two loops done and e = 0.5, this adds 20 to the blended 5.
    const Vec3 change = endVec_ - startVec_;
    switch (kind_) {
        case Kind::Move: tr.SetLocalPosition(Blend(startVec_, endVec_, e) + change * done); break;
        case Kind::Jump: tr.SetLocalPosition(JumpAt(f, e) + change * done); break;
        case Kind::Scale: tr.SetLocalScale(Blend(startVec_, endVec_, e) + change * done); break;
        case Kind::Rotate: {
            // Counts in whole turns from start to end, so 90 degrees with one loop done and e =
            // 0.5 is 135. Back and Elastic may take it below 0 or past 1, which simply turns
            // further.
            const float turns = e + done;
            if (turns == 0.0f) tr.SetLocalRotation(startRot_);
            else if (turns == 1.0f) tr.SetLocalRotation(endRot_);
            else tr.SetLocalRotation((Quat::AngleAxis(turnDegrees_ * turns, turnAxis_) * startRot_).Normalized());
            break;
        }
    }
}

}  // namespace eng
