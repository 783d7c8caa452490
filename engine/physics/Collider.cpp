#include "engine/physics/Collider.h"

#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

void Collider::Awake() { scene().System<PhysicsWorld>().Register(*this); }

void Collider::OnDestroy() {
    // FindSystem: a scene being torn down must not create a world just to leave it.
    if (auto* world = scene().FindSystem<PhysicsWorld>()) world->Unregister(*this);
}

}  // namespace eng
