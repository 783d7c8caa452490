#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/tween/Ease.h"

namespace game {

/// Grows its object in from nothing to its own scale, with an overshoot, when it is shown
/// during play (a table a pad revealed); what is there when the scene starts is left alone.
class GrowIn : public eng::Component {
public:
    float seconds = 0.45f;  // > 0
    eng::Ease ease = eng::Ease::OutBack;
    float startGrace = 0.25f;  // seconds after the scene's start in which nothing grows

    static void Reflect(eng::Reflector<GrowIn>& r);
    void Awake() override;
    void Update() override;

    bool Growing() const { return growing; }

private:
    eng::Vec3 fullScale;
    float elapsed = 0;
    bool growing = false;
};

}  // namespace game
