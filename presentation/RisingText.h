#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace eng {
class Scene;
}

namespace game {

/// A short world text ("+8") that rises from where it is made and fades out, then removes its
/// object. Made from a template holding a WorldText (on it or a child turned to the camera),
/// through Show.
class RisingText : public eng::Component {
public:
    float riseHeight = 1.2f;  // units risen over its life
    float seconds = 1.0f;     // its life, > 0

    static void Reflect(eng::Reflector<RisingText>& r);
    void Start() override;
    void Update() override;

    /// Makes `prefab` at `at` showing `text` (nothing when the template is unset).
    static eng::GameObject* Show(eng::Scene& scene, const eng::Prefab& prefab, eng::Vec3 at, const std::string& text);

private:
    eng::Vec3 from;
    float elapsed = 0;
    float alpha = 1;
};

}  // namespace game
