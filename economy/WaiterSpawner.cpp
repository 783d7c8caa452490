/*
 * Sells staff at one spot and brings those already hired back after a restart. Awake sets the
 * opening price, Start replaces it and the hired count with saved values, and a repeating Spawn
 * then makes the missing staff one at a time. SpawnWaiter is the paid way in and goes through the
 * same Spawn. Two counts steer this: hiredCount is what has been paid for and is saved, while
 * spawnedCount is what has been made in this run and starts from 0.
 */
#include "economy/WaiterSpawner.h"

#include <cstdint>

#include "dining/FoodSpawner.h"

#include "economy/GameManager.h"
#include "economy/Money.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "names/DeveloperKeys.h"
#include "names/SaveKeys.h"
#include "names/SceneNames.h"
#include "presentation/AudioManager.h"
#include "presentation/NoticePopUp.h"
#include "staff/Waiter.h"

namespace game {

// The serial number is what sets one spot's saved keys apart from another's: two spots with the
// same number would share a price and a count.
void WaiterSpawner::Reflect(eng::Reflector<WaiterSpawner>& r) {
    r.Field("waiterPrefab", &WaiterSpawner::waiterPrefab)
        .Ref("spawnPos", &WaiterSpawner::spawnPos)
        .Ref("_FoodSpawner", &WaiterSpawner::_FoodSpawner)
        .Field("srNo", &WaiterSpawner::srNo)
        .Min(1)
        .Doc("Serial number, the prefix of the spot's saved keys.")
        .Ref("buyWaiterMenu", &WaiterSpawner::buyWaiterMenu)
        .Ref("buyWaiterAmount", &WaiterSpawner::buyWaiterAmount)
        .Ref("buyButton", &WaiterSpawner::buyButton)
        .Field("maxWaiters", &WaiterSpawner::maxWaiters)
        .Min(0)
        .Doc("Optional: at most this many waiters are hired at the spot (0: no cap).")
        .Field("pricePrefix", &WaiterSpawner::pricePrefix)
        .Field("notEnoughMoneyText", &WaiterSpawner::notEnoughMoneyText)
        .Ref("fullLabel", &WaiterSpawner::fullLabel)
        .Field("firstPrice", &WaiterSpawner::firstPrice)
        .Min(0)
        .Doc("The price of the first hire at this spot.")
        .Field("priceStep", &WaiterSpawner::priceStep)
        .Min(0)
        .Doc("What each hire adds to the price of the next.")
        .Field("awayIncomePerMinute", &WaiterSpawner::awayIncomePerMinute)
        .Min(0)
        .Doc("Money a minute each hire here earns while the game is closed; 0: none.")
        .State("waiterPrice", &WaiterSpawner::waiterPrice)
        .State("hiredCount", &WaiterSpawner::hiredCount)
        .State("spawnedCount", &WaiterSpawner::spawnedCount)
        .Method("SpawnWaiter", &WaiterSpawner::SpawnWaiter)
        .Method("NotEnoughMoney", &WaiterSpawner::NotEnoughMoney);
}

// Has to come before Start, which passes this value to the store as the price to use when none is
// saved.
void WaiterSpawner::Awake() { waiterPrice = firstPrice; }

void WaiterSpawner::Start() {
    gameManager = scene().FindFirst<GameManager>();
    auto& store = scene().Service<eng::KeyValueStore>();
    // A negative price would pay the player for each hire; a count past the cap brings back
    // waiters nobody could have hired.
    waiterPrice = store.GetIntInRange(keys::PerSpot(srNo, keys::WaiterPriceSuffix), waiterPrice, 0, INT32_MAX);
    hiredCount = store.GetIntInRange(keys::PerSpot(srNo, keys::WaitersHiredSuffix), hiredCount, 0,
                                     maxWaiters > 0 ? maxWaiters : INT32_MAX);
    eng::Log::Debug(gameObject().name, ": ", hiredCount, " waiters hired");
    if (hiredCount > 9 || AtCap())
        if (auto* b = buyButton.Get()) b->gameObject().SetActive(false);
    ShowFull();
    // Spawn counts first and tests afterwards, so with nobody hired a single call would already
    // make one too many.
    if (spawnedCount < hiredCount) {
        // With three hired, they arrive 0.5, 1.0 and 1.5 seconds from now, and the third call ends
        // the repeating.
        InvokeRepeating(&WaiterSpawner::Spawn, 0.5f, 0.5f);
        eng::Log::Debug(gameObject().name, ": bringing the hired waiters back");
    }
}

// The key takes the same path as a purchase, with its money and cap checks. Each spot reads it for
// itself, so one press can hire at several spots.
void WaiterSpawner::Update() {
    if (scene().Service<eng::Input>().GetKeyDown(kHireKey)) SpawnWaiter();
}

void WaiterSpawner::Spawn() {
    // Counted before anything is made, so a template that yields no object still brings the
    // repeating to its end.
    ++spawnedCount;
    // The spot stays after its waiters are back, so the player can go on hiring here.
    if (spawnedCount >= hiredCount) CancelInvoke(&WaiterSpawner::Spawn);
    eng::GameObject* at = spawnPos.Get();
    eng::Vec3 pos = at ? at->transform.Position() : transform().Position();
    eng::Quat rot = at ? at->transform.Rotation() : transform().Rotation();
    eng::GameObject* made = eng::Instantiate(scene(), waiterPrefab, pos, rot, nullptr);
    if (!made) return;
    // A template without a Waiter, such as a cashier, is left as made.
    if (auto* w = made->GetComponent<Waiter>()) w->_FoodSpawner = _FoodSpawner;
    // Placed beside the spot and not under it, so hiding the spot alone does not hide its staff.
    made->SetParent(gameObject().Parent(), true);
}

// With the default prices and 120 in hand, the first hire costs 50, leaves 70 and raises the price
// to 100, so a second call does nothing.
void WaiterSpawner::SpawnWaiter() {
    GameManager* ledger = gameManager.Get();
    if (!ledger || ledger->collectedMoney < waiterPrice || AtCap()) return;
    if (auto* audio = scene().FindFirst<AudioManager>()) audio->Play(names::HireSound);
    // Counted before the waiter is made: a bring-back still under way stops when the spawned
    // count meets the hired one, and must not stop short of the waiter paid for now.
    ++hiredCount;
    Spawn();
    // Pays the price the hire was offered at, so this must stay ahead of the price rise below.
    ledger->collectedMoney = SaturatingAdd(ledger->collectedMoney, -waiterPrice);
    ledger->ShowAndSave();
    auto& store = scene().Service<eng::KeyValueStore>();
    // At the top of the int range the price stays there; wrapping to a negative one would make the
    // next hire pay out.
    waiterPrice = SaturatingAdd(waiterPrice, priceStep);
    store.SetInt(keys::PerSpot(srNo, keys::WaiterPriceSuffix), waiterPrice);
    store.SetInt(keys::PerSpot(srNo, keys::WaitersHiredSuffix), hiredCount);
    eng::Log::Debug(gameObject().name, ": ", hiredCount, " waiters hired");
    ShowPrice();
    CheckButtonActive();
}

// Works from the money at the moment of the call; Update does not repeat it. Without a ledger the
// button cannot be pressed.
void WaiterSpawner::CheckButtonActive() {
    ShowPrice();
    GameManager* ledger = gameManager.Get();
    if (auto* b = buyButton.Get()) {
        b->interactable = ledger && ledger->collectedMoney >= waiterPrice && !AtCap();
        // A full spot sells no more: the button goes, as it does for ten hired at start.
        if (AtCap()) b->gameObject().SetActive(false);
    }
    ShowFull();
}

void WaiterSpawner::ShowFull() {
    // Touches the label only when its state differs. With no cap AtCap is false, so the label
    // stays hidden.
    if (eng::GameObject* label = fullLabel.Get())
        if (label->ActiveSelf() != AtCap()) label->SetActive(AtCap());
}

void WaiterSpawner::ShowPrice() {
    if (auto* t = buyWaiterAmount.Get()) t->SetText(pricePrefix + std::to_string(waiterPrice));
}

void WaiterSpawner::NotEnoughMoney() {
    const GameManager* ledger = gameManager.Get();
    // A click refused because the spot is full, while the money would do, gets no message.
    if (!ledger || ledger->collectedMoney >= waiterPrice || notEnoughMoneyText.empty()) return;
    if (NoticePopUp* notice = NoticePopUp::Instance.Get()) notice->ShowMessage(notEnoughMoneyText);
}

}  // namespace game
