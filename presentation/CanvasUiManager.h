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
    // Optional: the money label grows to `punchScale` and back over `punchSeconds` when the
    // amount changes (1: it stays still).
    float punchScale = 1.0f;
    float punchSeconds = 0.25f;  // > 0
    // Optional: the reload control asks first. AskReload shows this panel ("Restart the day?"),
    // whose yes calls Reload and whose no calls CancelReload. Unset: AskReload reloads at once.
    eng::Ref<eng::GameObject> reloadConfirm;

    static void Reflect(eng::Reflector<CanvasUiManager>& r);
    void Start() override;
    void Update() override;

    void SetMoneyText(int amount);
    void Reload();
    void AskReload();
    void CancelReload();

private:
    void Punch();
    bool shown = false;
    int shownAmount = 0;
    float punchLeft = 0;
};

}  // namespace game
