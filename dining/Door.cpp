/*
 * Turns a door leaf between two local angles as tagged colliders stay in or leave its trigger.
 */
#include "dining/Door.h"

#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"
#include "names/SceneNames.h"

namespace game {

void Door::Reflect(eng::Reflector<Door>& r) {
    r.Ref("door", &Door::door).Field("start", &Door::start).Field("end", &Door::end);
}

bool Door::OpensDoor(const eng::Collider& other) {
    const std::string& tag = other.gameObject().tag;
    return tag == names::DoorTag || tag == names::CarrierTag;
}

void Door::TurnTo(eng::Vec3 angles) {
    if (eng::GameObject* leaf = door.Get()) eng::LocalRotate(*leaf, angles, kTurnSeconds);
}

// When one of two carriers leaves and starts the closing turn, the next stay of the other opens
// the leaf again.
void Door::OnTriggerStay(eng::Collider& other) {
    if (OpensDoor(other)) TurnTo(start);
}

void Door::OnTriggerExit(eng::Collider& other) {
    if (OpensDoor(other)) TurnTo(end);
}

}  // namespace game
