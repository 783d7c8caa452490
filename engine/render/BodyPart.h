#pragma once
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Animator.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// The parts of a character that motions move. A limb's object sits at its joint (hip,
/// shoulder) with its meshes hanging below, so turning the object swings the limb.
enum class BodyPartKind : std::uint8_t { Root, Torso, Head, ArmLeft, ArmRight, LegLeft, LegRight };

template <>
struct EnumNames<BodyPartKind> {
    static std::vector<std::pair<const char*, BodyPartKind>> Names() {
        return {{"Root", BodyPartKind::Root},       {"Torso", BodyPartKind::Torso},
                {"Head", BodyPartKind::Head},       {"ArmLeft", BodyPartKind::ArmLeft},
                {"ArmRight", BodyPartKind::ArmRight}, {"LegLeft", BodyPartKind::LegLeft},
                {"LegRight", BodyPartKind::LegRight}};
    }
};

/// How a motion moves one part at one moment, on top of its placement in the scene: a shift in
/// the parent's space and a turn after the part's own rotation (euler degrees).
struct PartPose {
    Vec3 offset;
    Vec3 euler;
    bool IsRest() const { return offset.SqrLength() == 0 && euler.SqrLength() == 0; }
};

/// Marks an object as a part of the character whose nearest Animator (on an ancestor) drives it.
/// Only the window build draws the pose; the object's transform never changes.
class BodyPart : public Component {
public:
    BodyPartKind part = BodyPartKind::Root;
    /// Scales every swing of this part, [0, 2]: a stiff apron, a child's short stride.
    float amount = 1.0f;

    static void Reflect(Reflector<BodyPart>& r);

    /// The pose of this kind of part under `motions` at `seconds` into the character's cycle.
    static PartPose Pose(BodyPartKind part, MotionSet motions, float seconds);
};

}  // namespace eng
