/*
 * Runs a spot where the player pays for something unit by unit. StartSpend schedules Spend as a
 * repeating call and StopSpend cancels it; each successful tick moves one unit from the
 * GameManager's total into the price and saves both. The tick that brings the price to zero
 * records the unlock and calls Reveal, which shows the guarded object and destroys the buy point.
 * On a later load, Awake finds the record and unlocks without payment.
 */
#include "economy/BuyPoint.h"

#include <algorithm>

#include "dining/CustomerSpawner.h"
#include "dining/Table.h"
#include "economy/GameManager.h"
#include "economy/Money.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/WorldText.h"
#include "engine/store/KeyValueStore.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "player/PlayerController.h"
#include "presentation/AudioManager.h"

namespace game {

void BuyPoint::Reflect(eng::Reflector<BuyPoint>& r) {
    r.Field("srNo", &BuyPoint::srNo)
        .Min(0)
        .Doc("Serial number, the prefix of the buy point's saved keys; --prepare-scene numbers the listed ones.")
        .Field("purchaseAmount", &BuyPoint::purchaseAmount)
        .Min(1)
        .Unit("coins")
        .Doc("The price; while the game runs, what is still to pay.")
        .Ref("objectToUnlock", &BuyPoint::objectToUnlock)
        .Doc("The object the buy point shows once paid.")
        .Field("tableBuyPoint", &BuyPoint::tableBuyPoint)
        .Doc("It opens a table: the player steps aside and the room sends one more customer. Of the three kinds, "
             "the first set counts (table, area, waiter spot).")
        .Field("areaBuyPoint", &BuyPoint::areaBuyPoint)
        .Doc("It opens an area (a room).")
        .Field("waiterSpawnerBuyPoint", &BuyPoint::waiterSpawnerBuyPoint)
        .Doc("It opens a waiter-hiring spot: the player steps aside.")
        .Field("pricePrefix", &BuyPoint::pricePrefix)
        .State("spendDelay", &BuyPoint::spendDelay)
        .Computed("isPaid", [](const BuyPoint& b) { return b.paid_; })
        .Computed("isStoodOn", [](const BuyPoint& b) { return b.standing_; });
}

// Switches on the box collider of an unlocked table; an object without a Table component is left
// as it is.
static void EnableTableCollider(eng::GameObject* object) {
    if (!object || !object->GetComponent<Table>()) return;
    if (auto* box = object->GetComponent<eng::BoxCollider>()) box->enabled = true;
}

void BuyPoint::Awake() {
    playerController = scene().FindFirst<PlayerController>();
    gameManager = scene().FindFirst<GameManager>();
    audioManager = scene().FindFirst<AudioManager>();
    auto& store = scene().Service<eng::KeyValueStore>();
    // A spot paid for earlier skips Reveal, so the player is not moved aside and no extra customer
    // is spawned on load.
    if (store.HasKey(keys::PerSpot(srNo, keys::UnlockedSuffix))) {
        paid_ = true;
        EnableTableCollider(objectToUnlock.Get());
        UnlockAndRemove();
    }
    // Never more than the designed price, never below nothing.
    purchaseAmount = store.GetIntInRange(keys::PerSpot(srNo, keys::RemainingSuffix), purchaseAmount, 0,
                                         std::max(purchaseAmount, 0));
    priceLabel = GetComponentInChildren<eng::WorldText>(true);
    ShowRemaining();
}

void BuyPoint::StartSpend() {
    eng::Log::Debug(gameObject().name, ": start spending, ", purchaseAmount, " to pay");
    // More than 100 still to pay lengthens the wait to 1 s, and nothing in this class shortens it
    // again.
    if (purchaseAmount > 100) spendDelay = 1.0f;
    // One unit every 0.01 s is about 100 a second, so a price of 250 takes roughly 1 s of waiting
    // and 2.5 s of paying.
    InvokeRepeating(&BuyPoint::Spend, spendDelay, kTickSeconds);
    standing_ = true;
    standingSince_ = scene().time.time;
}

void BuyPoint::StopSpend() {
    CancelInvoke(&BuyPoint::Spend);
    standing_ = false;
}

float BuyPoint::WaitLeft() const {
    if (!standing_) return 0;
    // Stepping on with a 1 s delay leaves 0.7 s after 0.3 s. Once paying has begun the difference
    // is negative and is held at 0.
    return std::max(0.0f, spendDelay - static_cast<float>(scene().time.time - standingSince_));
}

void BuyPoint::Spend() {
    eng::Log::Debug(gameObject().name, ": tick");
    // The tick that completes the price is the last: ticks catching up in the same frame take
    // nothing more.
    if (paid_ || purchaseAmount <= 0) return;
    GameManager* ledger = gameManager.Get();
    // With no money the tick does nothing but the repeat stays scheduled, so paying resumes if the
    // total rises while the player still stands here.
    if (!ledger || ledger->collectedMoney < 1) return;
    if (auto* a = audioManager.Get()) a->Play(names::SpendSound);
    scene().Service<eng::Haptics>().Vibrate(30);
    auto& store = scene().Service<eng::KeyValueStore>();
    --purchaseAmount;
    // The remainder is saved with each unit, so a player who leaves halfway comes back to the
    // reduced price.
    store.SetInt(keys::PerSpot(srNo, keys::RemainingSuffix), purchaseAmount);
    ledger->collectedMoney = SaturatingAdd(ledger->collectedMoney, -1);
    ledger->ShowAndSave();
    ShowRemaining();
    if (purchaseAmount != 0) return;
    paid_ = true;
    CancelInvoke(&BuyPoint::Spend);
    // Awake tests only whether this key exists, not its text.
    store.SetString(keys::PerSpot(srNo, keys::UnlockedSuffix), keys::UnlockedMark);
    Reveal();
    // Reveal has already passed this object to Destroy, so the sound and the particles rely on its
    // members staying usable until Spend returns.
    if (auto* a = audioManager.Get()) a->Play(names::UnlockSound);
    if (eng::GameObject* unlocked = objectToUnlock.Get())
        if (auto* fx = unlocked->GetComponentInChildren<eng::ParticleEffect>()) fx->Play();
}

const char* BuyPointKindName(BuyPointKind kind) {
    switch (kind) {
        case BuyPointKind::Table: return "table";
        case BuyPointKind::Area: return "area";
        case BuyPointKind::WaiterSpot: return "waiter spot";
        case BuyPointKind::None: break;
    }
    return "none";
}

BuyPointKind BuyPoint::Kind() const {
    if (tableBuyPoint) return BuyPointKind::Table;
    if (areaBuyPoint) return BuyPointKind::Area;
    if (waiterSpawnerBuyPoint) return BuyPointKind::WaiterSpot;
    return BuyPointKind::None;
}

void BuyPoint::Reveal() {
    switch (Kind()) {
        case BuyPointKind::Table:
            if (auto* pc = playerController.Get()) pc->SidePos();
            EnableTableCollider(objectToUnlock.Get());
            UnlockAndRemove();
            // Looked up after the unlock, because TableSource skips inactive objects by default
            // and the spawner may sit inside what was just shown.
            if (CustomerSpawner* source = TableSource()) source->SpawnCustomer();
            return;
        case BuyPointKind::WaiterSpot:
            if (auto* pc = playerController.Get()) pc->SidePos();
            UnlockAndRemove();
            return;
        case BuyPointKind::Area:
        case BuyPointKind::None:
            // An area, and also a buy point with no kind set: it reveals and goes.
            UnlockAndRemove();
            return;
    }
}

CustomerSpawner* BuyPoint::TableSource(bool includeInactive) const {
    const eng::GameObject* parent = gameObject().Parent();
    if (!parent) return nullptr;
    // The nearer search wins: the grandparent's children are tried only when the parent's hold no
    // spawner.
    if (auto* source = parent->GetComponentInChildren<CustomerSpawner>(includeInactive)) return source;
    return parent->Parent() ? parent->Parent()->GetComponentInChildren<CustomerSpawner>(includeInactive) : nullptr;
}

void BuyPoint::ShowRemaining() {
    if (auto* label = priceLabel.Get()) label->SetText(pricePrefix + std::to_string(purchaseAmount));
}

// Removes the whole game object, not just this component, even when objectToUnlock is unset.
void BuyPoint::UnlockAndRemove() {
    if (eng::GameObject* o = objectToUnlock.Get()) o->SetActive(true);
    scene().Destroy(&gameObject());
}

}  // namespace game
