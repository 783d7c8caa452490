#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace eng {
class UiButton;
class UiText;
}  // namespace eng

namespace game {

class FoodSpawner;
class GameManager;

/// A waiter-hiring spot: sells waiters at a price rising by 50 a hire, saves the price and
/// count, and brings hired waiters back one every half second after a restart. Its template
/// may be a cashier instead of a waiter: the spot sells, saves and brings back either alike.
class WaiterSpawner : public eng::Component {
public:
    eng::Prefab waiterPrefab;
    eng::Ref<eng::GameObject> spawnPos;
    eng::Ref<FoodSpawner> _FoodSpawner;
    int srNo = 1;
    eng::Ref<eng::GameObject> buyWaiterMenu;
    eng::Ref<eng::UiText> buyWaiterAmount;
    eng::Ref<eng::UiButton> buyButton;
    /// Most waiters this spot hires (0: no cap). Waiters hired before are all brought back.
    int maxWaiters = 0;
    /// Optional: put before the price's digits ("$ "); empty: digits only.
    std::string pricePrefix;
    /// What NotEnoughMoney says in the notice pop-up.
    std::string notEnoughMoneyText = "Not enough money";
    /// Optional: shown in the menu instead of the buy button once the spot is full ("Team full").
    eng::Ref<eng::GameObject> fullLabel;
    /// The first hire's price, and what each hire adds to the next one's.
    int firstPrice = 50;
    int priceStep = 50;
    /// Money a minute that each hire here earns while the game is closed (AwayEarnings).
    int awayIncomePerMinute = 0;

    static void Reflect(eng::Reflector<WaiterSpawner>& r);
    void Awake() override;
    void Start() override;
    void Update() override;

    void SpawnWaiter();
    void CheckButtonActive();
    /// For the buy button's refused click: says `notEnoughMoneyText` when the money is short.
    void NotEnoughMoney();
    int WaiterPrice() const { return waiterPrice; }
    int HiredCount() const { return hiredCount; }
    int SpawnedCount() const { return spawnedCount; }
    bool AtCap() const { return maxWaiters > 0 && hiredCount >= maxWaiters; }

private:
    void Spawn();
    void ShowPrice();
    void ShowFull();

    int waiterPrice = 50;
    int hiredCount = 0;
    int spawnedCount = 0;
    eng::Ref<GameManager> gameManager;
};

}  // namespace game
