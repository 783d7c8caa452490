#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class WorldText;
}

namespace game {

class PlayerManager;

/// Shows a label ("MAX") over the player's carried stack while it holds `capacity` dishes or
/// more; hidden otherwise, and always with a capacity of 0.
class StackLabel : public eng::Component {
public:
    eng::Ref<PlayerManager> player;
    eng::Ref<eng::WorldText> label;
    int capacity = 0;             // dishes; 0: never shown
    float heightAboveTop = 0.9f;  // units over the top dish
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
