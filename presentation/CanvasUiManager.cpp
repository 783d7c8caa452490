#include "presentation/CanvasUiManager.h"

#include "dining/SceneNames.h"
#include "economy/SaveKeys.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"

namespace game {

void CanvasUiManager::Reflect(eng::Reflector<CanvasUiManager>& r) {
    r.Ref("collectedMoney", &CanvasUiManager::collectedMoney)
        .Ref("dragToMoveWindow", &CanvasUiManager::dragToMoveWindow)
        .Ref("shopBtn", &CanvasUiManager::shopBtn)
        .Method("Reload", &CanvasUiManager::Reload);
}

void CanvasUiManager::Start() {
    if (scene().Service<eng::KeyValueStore>().HasKey(keys::TutorialDoneKey))
        if (eng::GameObject* hint = dragToMoveWindow.Get()) scene().Destroy(hint);
}

void CanvasUiManager::Update() {
    const eng::Input& input = scene().Service<eng::Input>();
    eng::GameObject* hint = dragToMoveWindow.Get();
    if (!input.GetPointer() || !hint || hint->IsBeingDestroyed()) return;
    scene().Service<eng::KeyValueStore>().SetString(keys::TutorialDoneKey, "");
    scene().Destroy(hint);
}

void CanvasUiManager::SetMoneyText(int amount) {
    if (auto* label = collectedMoney.Get()) label->SetText(names::MoneyPrefix + std::to_string(amount));
}

void CanvasUiManager::Reload() { scene().RequestReload(); }

}  // namespace game
