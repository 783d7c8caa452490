#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class SpriteRenderer;
}

namespace game {

/// Sets the main camera's orthographic size once so the floor sprite fits the screen.
class CameraScript : public eng::Component {
public:
    eng::Ref<eng::SpriteRenderer> rink;

    static void Reflect(eng::Reflector<CameraScript>& r);
    void Start() override;
};

}  // namespace game
