#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// On a HUD icon placed at the money label: before its first frame it goes back to the
/// player's spot on the screen and flies from there to where it was placed along an arc,
/// arriving after `flightSeconds` (which should not outlast the icon).
class MoneyFly : public eng::Component {
public:
    float flightSeconds = 0.2f;  // > 0
    float arcHeight = 160;       // pixels the path bulges sideways from the straight line

    static void Reflect(eng::Reflector<MoneyFly>& r);
    void Start() override;
    void Update() override;

private:
    void Place() const;
    eng::Vec3 from, to;
    float elapsed = 0;
};

}  // namespace game
