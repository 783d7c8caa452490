#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class UiText;
}

namespace game {

/// The heads-up display: the money label, the drag-to-move hint (gone for good at the first
/// touch), the shop button and the reload control.
class CanvasUiManager : public eng::Component {
public:
    eng::Ref<eng::UiText> collectedMoney;
    eng::Ref<eng::GameObject> dragToMoveWindow;
    eng::Ref<eng::GameObject> shopBtn;

    static void Reflect(eng::Reflector<CanvasUiManager>& r);
    void Start() override;
    void Update() override;

    void SetMoneyText(int amount);
    void Reload();
};

}  // namespace game
