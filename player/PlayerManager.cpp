/*
 * Reacts to the trigger areas the player enters and leaves, choosing the action by the other
 * object's tag. Serving works on the carried stack in collectedFood, while money goes through a
 * routine that removes the note, shows a brief icon and adds to the ledger. Start looks up the
 * HUD, ledger and audio these actions use; one that is absent has its step skipped.
 */
#include "player/PlayerManager.h"

#include "dining/CashBatch.h"
#include "dining/Food.h"
#include "dining/Table.h"
#include "economy/BuyPoint.h"
#include "economy/GameManager.h"
#include "economy/Money.h"
#include "economy/WaiterSpawner.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "names/SceneNames.h"
#include "presentation/AudioManager.h"
#include "presentation/CanvasUiManager.h"

namespace game {

void PlayerManager::Reflect(eng::Reflector<PlayerManager>& r) {
    r.Field("collectedFood", &PlayerManager::collectedFood)
        .Field("moneySprite", &PlayerManager::moneySprite)
        .Ref("moneyUiPos", &PlayerManager::moneyUiPos)
        .Field("stackCapacity", &PlayerManager::stackCapacity)
        .Min(0)
        .Doc("Most dishes carried at once (0: no limit).")
        .Field("noteValue", &PlayerManager::noteValue)
        .Min(0)
        .Doc("Money one collected note adds.");
}

void PlayerManager::Start() {
    hud = scene().FindFirst<CanvasUiManager>();
    ledger = scene().FindFirst<GameManager>();
    audio = scene().FindFirst<AudioManager>();
}

void PlayerManager::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& o = other.gameObject();
    // Each test reads the tag as it is now: collecting a note retags it before the later tests.
    if (o.tag == names::BuyPointTag) {
        eng::Log::Debug("player entered ", o.name);
        if (auto* bp = o.GetComponent<BuyPoint>()) bp->StartSpend();
    }
    if (o.tag == names::MoneyTag) Money(o);
    if (o.tag == names::WaiterSpotTag) {
        if (auto* spot = o.GetComponent<WaiterSpawner>()) {
            if (auto* menu = spot->buyWaiterMenu.Get()) menu->SetActive(true);
            spot->CheckButtonActive();
        }
    }
    if (o.tag == names::TableTag) Serve(o);
}

void PlayerManager::OnTriggerExit(eng::Collider& other) {
    eng::GameObject& o = other.gameObject();
    if (o.tag == names::BuyPointTag)
        if (auto* bp = o.GetComponent<BuyPoint>()) bp->StopSpend();
    if (o.tag == names::WaiterSpotTag)
        if (auto* spot = o.GetComponent<WaiterSpawner>())
            if (auto* menu = spot->buyWaiterMenu.Get()) menu->SetActive(false);
}

void PlayerManager::Serve(eng::GameObject& tableObject) {
    Table* table = tableObject.GetComponent<Table>();
    if (!table) return;
    eng::Log::Debug("player at ", tableObject.Path(), " ordering ", table->orderedFoodName);
    if (!table->isFull) return;
    // Searches from the end, so the topmost match goes. With soup, pie, soup, tea and an order for
    // soup, index 2 leaves; tea slides down to index 2 and alone gets DownYPose.
    for (size_t i = collectedFood.size(); i-- > 0;) {
        Food* dish = collectedFood[i].Get();
        if (!dish || table->isFoodDelivered || dish->foodName != table->orderedFoodName) continue;
        // Marked before paying, so a later entry at this table finds the order filled and gives no
        // second dish.
        table->isFoodDelivered = true;
        dish->PayCash(table->tableTopTramsform.Get());
        if (auto* a = audio.Get()) a->Play(names::ServeSound);
        collectedFood.erase(collectedFood.begin() + static_cast<long>(i));
        for (size_t j = i; j < collectedFood.size(); ++j)
            if (Food* above = collectedFood[j].Get()) above->DownYPose();
        return;
    }
}

void PlayerManager::Money(eng::GameObject& note) {
    // A note of a merged pile stands for several; taking it now keeps a later merge off it.
    const int amount = CashBatch::TakeMoney(note, noteValue);
    // Zero or less means this note has nothing to give, so no routine starts and nothing is saved.
    if (amount <= 0) return;
    // The routine holds a reference, not a pointer, so a note destroyed before it runs reads as
    // null.
    eng::Ref<eng::GameObject> noteRef(&note);
    StartOneFrameRoutine([this, noteRef, amount] {
        eng::GameObject* n = noteRef.Get();
        if (!n) return;
        // The new tag stops a further trigger from matching the money test while the note awaits
        // destruction.
        n->tag = names::CollectedMoneyTag;
        if (auto* a = audio.Get()) a->Play(names::CashSound);
        n->transform.SetPosition(transform().Position());
        scene().Destroy(n);

        eng::Vec3 screen{};
        if (auto* cam = eng::Camera::Main(scene())) {
            const eng::Input& input = scene().Service<eng::Input>();
            int w = input.ScreenWidth(), h = input.ScreenHeight();
            screen = cam->WorldToScreenPoint(transform().Position(), w, h);
        }
        // HUD positions are in pixels, so the icon starts at the player's screen point, or at the
        // origin without a main camera. When moneyUiPos is set it moves there at once.
        eng::GameObject* icon = eng::Instantiate(scene(), moneySprite, screen, eng::Quat::Identity(), nullptr);
        if (icon) {
            if (auto* h = hud.Get()) icon->SetParent(&h->gameObject(), true);
            if (auto* spot = moneyUiPos.Get()) icon->transform.SetPosition(spot->transform.Position());
        }
        if (GameManager* g = ledger.Get()) {
            // Saturating, so a very large total stays at its limit rather than wrapping around.
            // The sum comes before ShowAndSave, which would otherwise work on the old total.
            g->collectedMoney = SaturatingAdd(g->collectedMoney, amount);
            g->ShowAndSave();
        }
        if (icon) scene().Destroy(icon, 0.2f);
    });
}

}  // namespace game
