#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class WorldText;
}

namespace game {

class PlayerManager;

/// Shows a label ("MAX") over (or beside) the player's carried stack while it is full (as many dishes as
/// its capacity); hidden otherwise, and always when the stack has no capacity.
class StackLabel : public eng::Component {
public:
    eng::Ref<PlayerManager> player;
    eng::Ref<eng::WorldText> label;
    float heightAboveTop = 0.9f;  // units over the top dish
    /// Optional: the label stands this far from the carrier (world units: beside it at a fixed
    /// height, x to the side away from the stack) instead of over the top dish, so a tall stack
    /// under a wall's sign does not put it on the sign. Zero: over the top dish.
    eng::Vec3 sideOffset{};
    eng::Vec3 facing{55, 0, 0};   // the label's world rotation, euler degrees (toward the camera)
    std::string text = "MAX";

    static void Reflect(eng::Reflector<StackLabel>& r);
    void Start() override;
    void LateUpdate() override;

    bool Shown() const { return shown; }

private:
    bool shown = false;
};

}  // namespace game
