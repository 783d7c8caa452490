/*
 * Holds the money total and keeps the HUD text and the saved value in step with it. The methods
 * that add or take money change the total and then call ShowAndSave; code that writes
 * collectedMoney directly, as BuyPoint and AwayEarnings do, has to make that call itself. Update
 * handles the developer keys for wiping, reloading and extra money.
 */
#include "economy/GameManager.h"

#include <cstdint>

#include "economy/Money.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/store/KeyValueStore.h"
#include "names/DeveloperKeys.h"
#include "names/SaveKeys.h"
#include "presentation/CanvasUiManager.h"

namespace game {

void GameManager::Reflect(eng::Reflector<GameManager>& r) {
    r.Field("collectedMoney", &GameManager::collectedMoney)
        .Field("wipeClearsTotal", &GameManager::wipeClearsTotal)
        .Method("LessMoney", &GameManager::LessMoney)
        .Method("LessMoneyInBunch", &GameManager::LessMoneyInBunch)
        .Method("AddMoney", &GameManager::AddMoney);
}

void GameManager::Start() {
    hud = scene().FindFirst<CanvasUiManager>();
    // Replaces whatever the field held, so money added before Start would be lost.
    collectedMoney = scene().Service<eng::KeyValueStore>().GetIntInRange(keys::MoneyKey, 0, 0, INT32_MAX);
    if (auto* h = hud.Get()) h->SetMoneyText(collectedMoney);
}

void GameManager::Update() {
    const eng::Input& input = scene().Service<eng::Input>();
    if (input.GetKeyDown(kWipeKey)) {
        auto& store = scene().Service<eng::KeyValueStore>();
        store.DeleteAll();
        // Without this flag the total in memory survives the wipe, and the next ShowAndSave writes
        // it back to the store.
        if (wipeClearsTotal) {
            // What a reload would read now; nothing is written, so the store stays empty.
            collectedMoney = store.GetInt(keys::MoneyKey, 0);
            if (auto* h = hud.Get()) h->SetMoneyText(collectedMoney);
        }
    }
    if (input.GetKeyDown(kReloadKey)) scene().RequestReload();
    if (input.GetKeyDown(kMoneyKey)) {
        collectedMoney = SaturatingAdd(collectedMoney, kDeveloperBonus);
        ShowAndSave();
    }
}

void GameManager::AddMoney(int amount) {
    collectedMoney = SaturatingAdd(collectedMoney, amount);
    ShowAndSave();
}

void GameManager::LessMoney() {
    collectedMoney = SaturatingAdd(collectedMoney, -1);
    ShowAndSave();
}

void GameManager::LessMoneyInBunch(int amount) {
    // Negated in 64 bits: -INT_MIN does not fit in an int.
    int64_t negated = -static_cast<int64_t>(amount);
    // INT_MIN negates to 2147483648, one more than an int holds, and is cut to 2147483647. A
    // negative amount adds money: -5 gives 5.
    collectedMoney = SaturatingAdd(collectedMoney, negated > INT32_MAX ? INT32_MAX : static_cast<int>(negated));
    ShowAndSave();
}

void GameManager::ShowAndSave() {
    if (auto* h = hud.Get()) h->SetMoneyText(collectedMoney);
    scene().Service<eng::KeyValueStore>().SetInt(keys::MoneyKey, collectedMoney);
}

}  // namespace game
