/*
 * Drives the money label, the first-touch hint and the reload panel. SetMoneyText arms a pulse in
 * punchLeft, and Update plays it out through Punch frame by frame. The hint hangs on a stored key:
 * Start drops it when the key exists, and Update writes the key at the first pointer press.
 */
#include "presentation/CanvasUiManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"

namespace game {

void CanvasUiManager::Reflect(eng::Reflector<CanvasUiManager>& r) {
    r.Ref("collectedMoney", &CanvasUiManager::collectedMoney)
        .Ref("dragToMoveWindow", &CanvasUiManager::dragToMoveWindow)
        .Ref("shopBtn", &CanvasUiManager::shopBtn)
        .Field("punchScale", &CanvasUiManager::punchScale)
        .Field("punchSeconds", &CanvasUiManager::punchSeconds)
        .Positive()
        .Unit("s")
        .Ref("reloadConfirm", &CanvasUiManager::reloadConfirm)
        .Method("Reload", &CanvasUiManager::Reload)
        .Method("AskReload", &CanvasUiManager::AskReload)
        .Method("CancelReload", &CanvasUiManager::CancelReload);
}

void CanvasUiManager::Start() {
    if (scene().Service<eng::KeyValueStore>().HasKey(keys::TutorialDoneKey))
        if (eng::GameObject* hint = dragToMoveWindow.Get()) scene().Destroy(hint);
}

void CanvasUiManager::Update() {
    // Runs ahead of the early return below, so the pulse goes on without a pointer press.
    Punch();
    const eng::Input& input = scene().Service<eng::Input>();
    eng::GameObject* hint = dragToMoveWindow.Get();
    if (!input.GetPointer() || !hint || hint->IsBeingDestroyed()) return;
    scene().Service<eng::KeyValueStore>().SetString(keys::TutorialDoneKey, "");
    scene().Destroy(hint);
}

void CanvasUiManager::SetMoneyText(int amount) {
    if (auto* label = collectedMoney.Get()) label->SetText(names::MoneyPrefix + std::to_string(amount));
    // A drain that changes the amount every frame keeps it pulsing rather than held large.
    if (shown && amount != shownAmount && punchScale != 1.0f && punchLeft < punchSeconds / 2) punchLeft = punchSeconds;
    shown = true;
    shownAmount = amount;
}

void CanvasUiManager::Punch() {
    if (punchLeft <= 0) return;
    punchLeft = std::max(0.0f, punchLeft - scene().time.deltaTime);
    eng::UiText* label = collectedMoney.Get();
    if (!label || punchSeconds <= 0) return;
    // Half a sine wave: the scale is 1 at the start, punchScale when half the time is left, and 1
    // again once punchLeft is clamped to 0.
    float s = 1 + (punchScale - 1) * std::sin(eng::kPi * (1 - punchLeft / punchSeconds));
    label->gameObject().transform.SetLocalScale({s, s, 1});
}

void CanvasUiManager::Reload() { scene().RequestReload(); }

void CanvasUiManager::AskReload() {
    eng::GameObject* panel = reloadConfirm.Get();
    if (!panel) {
        Reload();
        return;
    }
    panel->SetActive(true);
}

void CanvasUiManager::CancelReload() {
    if (eng::GameObject* panel = reloadConfirm.Get()) panel->SetActive(false);
}

}  // namespace game
