/*
 * Ties four component classes to string keys in the one shared Registry; each key is given apart
 * from its class, so renaming the class need not change scene files.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

void RegisterPhysicsComponents() {
    Registry& r = Registry::Instance();
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<CharacterController>("CharacterController");
}

}  // namespace eng
