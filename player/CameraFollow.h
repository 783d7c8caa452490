#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// Moves the camera smoothly after its target at a fixed world offset; never rotates it.
class CameraFollow : public eng::Component {
public:
    float distance = 8;     // units behind the target along world -z
    float height = 12;      // units above the target
    float smoothness = 0.2f;  // seconds, smoothing time
    eng::Ref<eng::GameObject> camTarget;

    static void Reflect(eng::Reflector<CameraFollow>& r);
    void LateUpdate() override;

private:
    eng::Vec3 smoothVelocity;
};

}  // namespace game
