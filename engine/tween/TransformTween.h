#pragma once
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace eng {

/// A tween of one transform property of a scene object: local position (a straight move or
/// a jump), local rotation, or local scale. The start is the value at the moment it begins.
class TransformTween : public Tween {
public:
    enum class Kind { Move, Jump, Rotate, Scale };

    /// Each factory makes a new tween, or remakes `spare` (a killed tween nobody else holds,
    /// see TweenSystem::TakeSpare) as one, saving two allocations.

    /// Straight to `endLocal`, eased.
    static std::shared_ptr<TransformTween> LocalMove(GameObject& target, Vec3 endLocal, float duration,
        std::shared_ptr<TransformTween> spare = nullptr);
    /// To `endLocal` in `numJumps` hops (at least 1) that rise `jumpPower` above the straight
    /// line: x and z follow the ease, y is linear in time plus the hops (each up with OutQuad,
    /// down with InQuad, half a hop each).
    static std::shared_ptr<TransformTween> LocalJump(GameObject& target, Vec3 endLocal, float jumpPower,
                                                     int numJumps, float duration,
                                                     std::shared_ptr<TransformTween> spare = nullptr);
    /// To the rotation `endLocal` the shorter way round.
    static std::shared_ptr<TransformTween> LocalRotate(GameObject& target, Quat endLocal, float duration,
        std::shared_ptr<TransformTween> spare = nullptr);
    static std::shared_ptr<TransformTween> Scale(GameObject& target, Vec3 endScale, float duration,
        std::shared_ptr<TransformTween> spare = nullptr);

    Kind GetKind() const { return kind_; }
    /// The object, or nullptr once destroyed.
    GameObject* Target() const { return target_.Get(); }

protected:
    double LoopDuration() const override { return duration_; }
    void Begin() override;
    std::optional<double> Run(double dt) override;
    bool TargetsAlive() const override;
    const GameObject* Drives(int* property) const override;

private:
    TransformTween(Kind kind, GameObject& target, float duration);
    static std::shared_ptr<TransformTween> Make(Kind kind, GameObject& target, float duration,
                                                std::shared_ptr<TransformTween> spare);
    void Apply(LoopPoint point);
    Vec3 JumpAt(float fraction, float eased) const;

    Kind kind_;
    Ref<GameObject> target_;
    double duration_;
    Vec3 startVec_{}, endVec_{};
    Quat startRot_{}, endRot_{};
    // The turn from start to end, shortest way: axis and angle in degrees (0..180).
    Vec3 turnAxis_{0, 1, 0};
    float turnDegrees_ = 0;
    float jumpPower_ = 0;
    int numJumps_ = 1;
};

}  // namespace eng
