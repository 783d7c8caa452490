#include "engine/physics/PhysicsComponents.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

namespace {

// A negative size turns a shape inside out: contacts and pushes come out reversed.
void CheckColliderSize(Component& c, LoadContext& ctx) {
    auto need = [&](const char* field, float v) {
        if (!(v >= 0)) ctx.Fail(ctx.PathOf(&c) + "/" + field, "expected a size of 0 or more");
    };
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
        if (!(b->size.x >= 0 && b->size.y >= 0 && b->size.z >= 0))
            ctx.Fail(ctx.PathOf(b) + "/size", "expected sizes of 0 or more");
    } else if (auto* s = dynamic_cast<SphereCollider*>(&c)) {
        need("radius", s->radius);
    } else if (auto* k = dynamic_cast<CapsuleCollider*>(&c)) {
        need("radius", k->radius);
        need("height", k->height);
    } else if (auto* cc = dynamic_cast<CharacterController*>(&c)) {
        need("radius", cc->radius);
        need("height", cc->height);
    }
}

}  // namespace

void RegisterPhysicsComponents() {
    Registry& r = Registry::Instance();
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<CharacterController>("CharacterController");
    static bool validated = false;
    if (!validated) {
        validated = true;
        AddComponentCheck(CheckColliderSize);
    }
}

}  // namespace eng
