#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// Turns its object about its local axes at a steady rate (a demonstration and decoration piece).
class Spinner : public Component {
public:
    Vec3 degreesPerSecond{0, 90, 0};

    static void Reflect(Reflector<Spinner>& r) { r.Field("degreesPerSecond", &Spinner::degreesPerSecond); }
    void Update() override {
        float dt = scene().time.deltaTime;
        transform().SetLocalRotation((transform().LocalRotation() * Quat::Euler(degreesPerSecond * dt)).Normalized());
    }
};

}  // namespace eng
