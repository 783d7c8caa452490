#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class RectElement;
}

namespace game {

/// Fits the shop's 3D preview into a window of the shop panel: on an object under the
/// (orthographic) main camera, it places `character` at the window's centre and stretches
/// `backdrop` over the window, in front of the game, every frame it is shown.
class ShopPreviewFrame : public eng::Component {
public:
    eng::Ref<eng::RectElement> window;
    eng::Ref<eng::GameObject> character;
    eng::Ref<eng::GameObject> backdrop;
    float characterDepth = 6;      // units in front of the camera
    float backdropDepth = 9;       // behind the character, before the game's floor
    float characterHeight = 0.7f;  // share of the window's height the character fills

    static void Reflect(eng::Reflector<ShopPreviewFrame>& r);
    void Start() override;
    void LateUpdate() override;
};

}  // namespace game
