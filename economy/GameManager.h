#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

class CanvasUiManager;

/// The money ledger: holds the total, shows it on the HUD and saves it after every change.
/// Also carries the developer keys: P wipes saved progress, R reloads, M adds money.
class GameManager : public eng::Component {
public:
    int collectedMoney = 0;
    /// P also starts the total afresh from the wiped store, and the HUD shows it at once
    /// (off: the total stays in memory until a reload).
    bool wipeClearsTotal = false;

    static constexpr int kDeveloperBonus = 50000;

    static void Reflect(eng::Reflector<GameManager>& r);
    void Start() override;
    void Update() override;

    void AddMoney(int amount);
    void LessMoney();
    void LessMoneyInBunch(int amount);
    void ShowAndSave();

private:
    eng::Ref<CanvasUiManager> hud;
};

}  // namespace game
