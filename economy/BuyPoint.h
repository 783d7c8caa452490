#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class WorldText;
}

namespace game {

class AudioManager;
class CustomerSpawner;
class GameManager;
class PlayerController;

/// What a buy point opens, decoded from its three flags in one place (BuyPoint::Kind).
enum class BuyPointKind { None, Table, Area, WaiterSpot };
/// "table", "area", "waiter spot" or "none", for summaries and logs.
const char* BuyPointKindName(BuyPointKind kind);

/// A pay-to-unlock spot: while the player stands on it, money flows into its price one unit a
/// tick; when paid it reveals what it guards and disappears. Progress is saved every tick.
class BuyPoint : public eng::Component {
public:
    int srNo = 0;            // serial number, prefix of its saved keys
    int purchaseAmount = 100;  // price; at run time what is still to pay, >= 1 as designed
    eng::Ref<eng::GameObject> objectToUnlock;
    bool tableBuyPoint = false;
    bool areaBuyPoint = false;
    bool waiterSpawnerBuyPoint = false;
    /// Optional: put before the price's digits on its label ("$"); empty: digits only.
    std::string pricePrefix;

    static constexpr float kTickSeconds = 0.01f;

    static void Reflect(eng::Reflector<BuyPoint>& r);
    void Awake() override;

    void StartSpend();
    void StopSpend();
    void Spend();
    bool IsPaid() const { return paid_; }
    /// True from the frame the player steps on until it steps off (between StartSpend and StopSpend).
    bool IsStoodOn() const { return standing_; }
    /// Seconds still to wait before the first unit is taken; 0 when not stood on or paying.
    float WaitLeft() const;
    /// The wait before the first unit, as of the last StartSpend.
    float SpendDelay() const { return spendDelay; }
    /// The first flag set, in the order table, area, waiter spot (so table and area together
    /// make a table buy point).
    BuyPointKind Kind() const;
    /// The customer source a table buy point wakes when paid: the first CustomerSpawner under
    /// its parent, else under its grandparent. Null when there is none.
    CustomerSpawner* TableSource(bool includeInactive = false) const;

private:
    void ShowRemaining();
    void UnlockAndRemove();
    void Reveal();

    float spendDelay = 0.1f;
    eng::Ref<PlayerController> playerController;
    eng::Ref<GameManager> gameManager;
    eng::Ref<AudioManager> audioManager;
    eng::Ref<eng::WorldText> priceLabel;
    bool paid_ = false;
    bool standing_ = false;
    double standingSince_ = 0;  // game time of the last StartSpend
};

}  // namespace game
