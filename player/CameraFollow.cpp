#include "player/CameraFollow.h"

#include <limits>

#include "engine/core/Scene.h"
#include "engine/tween/SmoothDamp.h"

namespace game {

void CameraFollow::Reflect(eng::Reflector<CameraFollow>& r) {
    r.Field("distance", &CameraFollow::distance)
        .Field("height", &CameraFollow::height)
        .Field("smoothness", &CameraFollow::smoothness)
        .Ref("camTarget", &CameraFollow::camTarget)
        .Field("smoothVelocity", &CameraFollow::smoothVelocity);
}

void CameraFollow::LateUpdate() {
    eng::GameObject* target = camTarget.Get();
    if (!target || target->IsBeingDestroyed()) return;
    eng::Vec3 t = target->transform.Position();
    eng::Vec3 goal{t.x, t.y + height, t.z - distance};
    transform().SetPosition(eng::SmoothDamp(transform().Position(), goal, smoothVelocity, smoothness,
                                            std::numeric_limits<float>::infinity(), scene().time.deltaTime));
}

}  // namespace game
