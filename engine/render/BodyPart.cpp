/*
 * Computes how one kind of body part is shifted and turned at a given moment for a set of motions.
 * Pose depends on its arguments alone and keeps nothing between calls, so the same inputs give the
 * same pose. It first settles which motions win when several are on, then the case for the part
 * picks the movement. It sees no component, so `amount` plays no part in its result.
 */
#include "engine/render/BodyPart.h"

#include <cmath>

namespace eng {

namespace {

constexpr float kStepsPerSecond = 1.6f;  // full walk cycles (two steps) a second
constexpr float kSwing = 34.0f;          // degrees each way of a leg in stride
constexpr float kSeatDrop = 0.32f;       // how far the hips sink onto a chair

bool Has(MotionSet set, Motion m) { return (set & Bit(m)) != 0; }

}  // namespace

void BodyPart::Reflect(Reflector<BodyPart>& r) { r.Field("part", &BodyPart::part).Field("amount", &BodyPart::amount).Min(0).Max(2); }

PartPose BodyPart::Pose(BodyPartKind part, MotionSet motions, float seconds) {
    // One full cycle takes 1 / 1.6 = 0.625 s.
    const float phase = seconds * kStepsPerSecond * 2.0f * kPi;
    const float stride = std::sin(phase);
    const bool sit = Has(motions, Motion::Sit);
    // Sitting beats walking, and walking beats eating. With Walk, Sit and Eat all on, `walk` is
    // false and `eat` true.
    const bool walk = Has(motions, Motion::Walk) && !sit;
    const bool carry = Has(motions, Motion::Carry);
    const bool eat = Has(motions, Motion::Eat) && !walk;
    PartPose pose;
    // Positive x turns a hanging limb backwards, negative forwards.
    switch (part) {
        case BodyPartKind::Root:
            // The fabs lifts the body twice a cycle, once per step; the bare sine would also sink
            // it below its rest height.
            if (sit) pose.offset.y = -kSeatDrop;
            else if (walk) pose.offset.y = 0.07f * std::fabs(stride);
            break;
        case BodyPartKind::Torso:
            if (walk) pose.euler.y = 6.0f * stride;
            if (eat) pose.euler.x = 6.0f + 4.0f * std::sin(seconds * 5.0f);
            break;
        case BodyPartKind::Head:
            // The head makes one movement at a time: a nod goes before eating, eating before
            // walking.
            if (Has(motions, Motion::Nod)) pose.euler.x = 10.0f * std::sin(seconds * 6.0f);
            else if (eat) pose.euler.x = 8.0f * std::sin(seconds * 9.0f);
            else if (walk) pose.euler.z = 3.0f * stride;
            break;
        case BodyPartKind::LegLeft:
        case BodyPartKind::LegRight: {
            float side = part == BodyPartKind::LegLeft ? 1.0f : -1.0f;
            if (sit) pose.euler.x = -88.0f;
            else if (walk) pose.euler.x = side * kSwing * stride;
            break;
        }
        case BodyPartKind::ArmLeft:
        case BodyPartKind::ArmRight: {
            // The sign is opposite to that of the leg on the same side, so each arm swings against
            // its leg: at stride 1 the left leg is at +34 degrees and the left arm at -27.2.
            float side = part == BodyPartKind::ArmLeft ? -1.0f : 1.0f;
            // Carrying is tested first so that both arms keep hold while the character sits, eats
            // or walks.
            if (carry) {
                pose.euler.x = -78.0f + (walk ? 3.0f * stride : 0.0f);
                pose.euler.z = side * 8.0f;
            } else if (eat && part == BodyPartKind::ArmRight) {
                // Fork to mouth and back down to the plate.
                pose.euler.x = -95.0f - 35.0f * (0.5f + 0.5f * std::sin(seconds * 4.5f));
            } else if (sit) {
                pose.euler.x = -45.0f;
            } else if (walk) {
                pose.euler.x = side * 0.8f * kSwing * stride;
            }
            break;
        }
    }
    return pose;
}

}  // namespace eng
