#include "staff/Cashier.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "dining/CashBatch.h"
#include "dining/Table.h"
#include "economy/GameManager.h"
#include "economy/Money.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "names/SceneNames.h"
#include "player/PlayerManager.h"

namespace game {

namespace {

bool Lying(const CashBatch* pile) { return pile && !pile->gameObject().IsBeingDestroyed() && pile->Worth() > 0; }

float FlatSquare(eng::Vec3 a, eng::Vec3 b) { return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z); }

}  // namespace

void Cashier::Reflect(eng::Reflector<Cashier>& r) {
    r.Ref("animator", &Cashier::animator)
        .Field("lookSeconds", &Cashier::lookSeconds)
        .Positive()
        .Unit("s")
        .Doc("How often the cashier looks for money piles in its room.")
        .Ref("_pile", &Cashier::_pile)
        .State("collectedMoney", &Cashier::collectedMoney);
}

void Cashier::Start() {
    ledger = scene().FindFirst<GameManager>();
    player_ = scene().FindFirst<PlayerManager>();
    agent = GetComponent<eng::NavMeshAgent>();
    if (auto* a = agent.Get()) a->updateRotation = true;
    home = transform().Position();
    Look();
    InvokeRepeating(&Cashier::Look, lookSeconds, lookSeconds);
}

void Cashier::SetWalk(bool walking) {
    if (auto* a = animator.Get()) a->SetBool(names::WalkFlag, walking);
}

void Cashier::Go(eng::Vec3 pos) {
    if (auto* a = agent.Get()) {
        a->SetDestination(pos);
        a->SetStopped(false);
    }
    SetWalk(true);
}

eng::GameObject* Cashier::Room() const {
    // The parent, or the nearest ancestor holding tables (a spot may stand inside another).
    for (eng::GameObject* o = gameObject().Parent(); o; o = o->Parent())
        if (o->GetComponentInChildren<Table>(true)) return o;
    return gameObject().Parent();
}

void Cashier::Look() {
    if (Lying(_pile.Get())) return;
    _pile = nullptr;
    const eng::Vec3 me = transform().Position();
    // Piles lie at the top level of the scene, at the chair the customer left; a pile is this
    // room's when the table nearest to it is. (A table remembers only its latest pile.)
    const std::vector<Table*> everywhere = scene().FindAll<Table>();
    std::vector<Table*> mine;
    if (eng::GameObject* room = Room()) mine = room->GetComponentsInChildren<Table>();
    float best = std::numeric_limits<float>::max();
    for (eng::GameObject* root : scene().Roots()) {
        auto* pile = root->GetComponent<CashBatch>();
        if (!Lying(pile)) continue;
        const eng::Vec3 at = pile->transform().Position();
        const Table* nearest = nullptr;
        float nearestSquare = std::numeric_limits<float>::max();
        for (Table* t : everywhere)
            if (float d = FlatSquare(at, t->transform().Position()); d < nearestSquare) {
                nearestSquare = d;
                nearest = t;
            }
        if (std::find(mine.begin(), mine.end(), nearest) == mine.end()) continue;
        if (float d = FlatSquare(me, at); d < best) {
            best = d;
            _pile = pile;
        }
    }
    if (CashBatch* pile = _pile.Get()) {
        Go(pile->transform().Position());
        return;
    }
    // Waiting at home it stands out of the customers' and waiters' way.
    if (FlatSquare(me, home) > 0.25f) {
        Go(home);
    } else if (auto* a = agent.Get()) {
        a->Park();
        SetWalk(false);
    }
}

void Cashier::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& note = other.gameObject();
    if (note.tag != names::MoneyTag) return;
    // A note is worth what the player would get for it (an upgrade may raise that).
    const PlayerManager* player = player_.Get();
    const int amount = CashBatch::TakeMoney(note, player ? player->noteValue : PlayerManager::kNoteValue);
    // Retagged at once, so the player walking over it in the same step takes nothing more.
    note.tag = names::CollectedMoneyTag;
    scene().Destroy(&note);
    if (amount <= 0) return;
    collectedMoney = SaturatingAdd(collectedMoney, amount);
    if (GameManager* g = ledger.Get()) {
        g->collectedMoney = SaturatingAdd(g->collectedMoney, amount);
        g->ShowAndSave();
    }
}

}  // namespace game
