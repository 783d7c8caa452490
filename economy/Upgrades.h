#pragma once
#include <string>
#include <vector>

#include "economy/Upgrade.h"
#include "engine/core/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace eng {
class Scene;
class UiButton;
}

namespace game {

class GameManager;
class UpgradeRow;

/// The upgrades the money buys, level by level: each sets a component field or a named
/// multiplier. Bought levels are saved (`upgrade_` + key) and applied again at start. The
/// panel shows one row per upgrade, made from `rowTemplate`, each `rowSpacing` pixels below
/// the last. A scene without this component has no upgrades and every multiplier is 1.
class Upgrades : public eng::Component {
public:
    static constexpr const char* KeyPrefix = "upgrade_";

    std::vector<Upgrade> upgrades;
    eng::Ref<eng::GameObject> panel;     // opened by the HUD's upgrades button
    eng::Ref<eng::GameObject> button;    // that button, for the guide
    eng::Ref<eng::UiButton> closeButton;  // optional: the panel's own close button (wired here)
    eng::Prefab rowTemplate;             // one row, laid out where the first row goes
    float rowSpacing = 150;              // designed pixels between rows, > 0
    std::string pricePrefix;             // before the price's digits ("$ ")
    std::string levelPrefix = "Level ";  // "Level 2/5"
    std::string maxText = "MAX";         // on the button once every level is bought
    std::string notEnoughMoneyText = "Not enough money";
    std::string boughtText;              // optional notice on a purchase ("Upgraded!")

    static void Reflect(eng::Reflector<Upgrades>& r);
    void Start() override;
    void Update() override;

    void OpenPanel();
    void ClosePanel();
    void TogglePanel();
    /// Buys the next level of upgrade `index` if the money covers it.
    void Buy(int index);
    /// For a row's refused click: says `notEnoughMoneyText` when the money is short.
    void NotEnoughMoney(int index);

    int Level(size_t index) const { return index < levels.size() ? levels[index] : 0; }
    /// Price of the next level, or -1 when every level is bought.
    int NextPrice(size_t index) const;
    /// The upgrade with the cheapest next level the money covers, or -1.
    int CheapestCovered(int money) const;
    bool PanelOpen() const;
    /// The buy button of upgrade `index`'s row, once the rows are made.
    const UpgradeRow* Row(size_t index) const;

    /// The value of a named multiplier in `scene`: the bought level's value, else 1.
    static float Multiplier(const eng::Scene& scene, const std::string& name);

private:
    void MakeRows();
    void ShowRows();
    void Apply(size_t index);
    static std::string SaveKey(const Upgrade& u) { return KeyPrefix + u.key; }

    std::vector<int> levels;
    std::vector<eng::Ref<UpgradeRow>> rows;
    int shownMoney = -1;
    eng::Ref<GameManager> ledger;
};

}  // namespace game
