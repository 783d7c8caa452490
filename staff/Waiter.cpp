#include "staff/Waiter.h"

#include "dining/Food.h"
#include "dining/FoodSpawner.h"
#include "dining/Table.h"
#include "economy/Upgrades.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "names/SceneNames.h"
#include "staff/GameEvents.h"

namespace game {

void Waiter::Reflect(eng::Reflector<Waiter>& r) {
    r.Field("tables", &Waiter::tables)
        .Ref("_table", &Waiter::_table)
        .Ref("collectedFood", &Waiter::collectedFood)
        .Ref("_FoodSpawner", &Waiter::_FoodSpawner)
        .Ref("animator", &Waiter::animator)
        .Field("canCheck", &Waiter::canCheck)
        .Field("foodNameOfDeliver", &Waiter::foodNameOfDeliver);
}

void Waiter::SetWalk(bool walking) {
    if (auto* a = animator.Get()) a->SetBool(names::WalkFlag, walking);
}

void Waiter::Start() {
    if (GameEvents* hub = GameEvents::current.Get()) {
        eng::Ref<Waiter> self(this);
        hub->SubscribeFoodDelivered(this, [self] {
            if (Waiter* w = self.Get()) w->HandleFoodDelivered();
        });
    }
    agent = GetComponent<eng::NavMeshAgent>();
    if (auto* a = agent.Get()) a->updateRotation = true;
    SetSpeedFactor(Upgrades::Multiplier(scene(), WaiterSpeedMultiplier));
    SetWalk(true);
    FindAvailableTable();
}

void Waiter::SetSpeedFactor(float factor) {
    eng::NavMeshAgent* a = agent.Get();
    if (!a) a = GetComponent<eng::NavMeshAgent>();
    if (!a) return;
    if (baseSpeed_ < 0) baseSpeed_ = a->speed;
    a->speed = baseSpeed_ * factor;
}

void Waiter::Scan() {
    tables.clear();
    if (eng::GameObject* room = gameObject().Parent())
        for (Table* t : room->GetComponentsInChildren<Table>()) tables.emplace_back(t);
    int n = static_cast<int>(tables.size());
    for (int i = 0; i < n; ++i) std::swap(tables[static_cast<size_t>(i)], tables[static_cast<size_t>(scene().random().Range(i, n))]);
}

void Waiter::FindAvailableTable() {
    Scan();
    for (auto& ref : tables) {
        Table* t = ref.Get();
        if (!t || t->isFoodDelivered || !t->isCustomerSit) continue;
        if (collectedFood) continue;
        SetWalk(true);
        if (FoodSpawner* counter = _FoodSpawner.Get()) {
            // The slot is the dish's place in the counter's lists, the one the counter made it in.
            for (size_t k = 0; k < counter->SlotCount(); ++k) {
                if (counter->TemplateFoodName(k) != t->orderedFoodName) continue;
                if (k < counter->foodTakingPoint.size())
                    if (eng::GameObject* spot = counter->foodTakingPoint[k].Get()) Go(spot->transform.Position());
            }
        }
        foodNameOfDeliver = t->orderedFoodName;
        _table = t;
        return;
    }
    // Idle where it came to a stop (often beside the chair of the table it served last), it is
    // no obstacle: the next customer sits down past it.
    if (auto* a = agent.Get(); a && a->HasArrived()) a->Park();
    SetWalk(false);
    Invoke(&Waiter::FindAvailableTable, kRetrySeconds);
}

void Waiter::FindTable() {
    Food* dish = collectedFood.Get();
    // A retry that falls due after the dish was delivered has nothing to place; the next job
    // comes from the notice its delivery raised.
    if (!dish) return;
    Scan();
    for (auto& ref : tables) {
        Table* t = ref.Get();
        if (!t || t->isFoodDelivered || !t->isCustomerSit || t->orderedFoodName != dish->foodName) continue;
        SetWalk(true);
        Go(t->transform().Position());
        _table = t;
        canCheck = true;
        return;
    }
    // Halted while it waits, it is no obstacle either: it may stand on a corner the customers
    // walk round to their chairs and out.
    if (auto* a = agent.Get()) a->Park();
    SetWalk(false);
    Invoke(&Waiter::FindTable, kRetrySeconds);
}

void Waiter::GotoTable() {
    Table* t = _table.Get();
    Food* dish = collectedFood.Get();
    if (t && dish && t->orderedFoodName == dish->foodName && !t->isFoodDelivered) Go(t->transform().Position());
    else FindTable();
}

void Waiter::JobGone() {
    eng::Log::Debug(gameObject().name, ": its customer left unserved");
    // A new look now replaces the retry that may be pending, so only one chain of looks runs.
    if (collectedFood) {
        CancelInvoke(&Waiter::FindTable);
        FindTable();
    } else {
        CancelInvoke(&Waiter::FindAvailableTable);
        FindAvailableTable();
    }
}

void Waiter::Go(eng::Vec3 pos) {
    if (auto* a = agent.Get()) {
        a->SetDestination(pos);
        a->SetStopped(false);
    }
}

void Waiter::HandleFoodDelivered() {
    eng::Log::Debug(gameObject().name, ": food delivered somewhere");
    Table* t = _table.Get();
    // A waiter without a job yet keeps looking through its own retry.
    if (!t) return;
    if (collectedFood) {
        if (t->isFoodDelivered) FindTable();
    } else if (t->isFoodDelivered) {
        FindAvailableTable();
    }
}

void Waiter::OnTriggerEnter(eng::Collider& other) {
    eng::Ref<eng::GameObject> o(&other.gameObject());
    StartOneFrameRoutine([this, o] {
        if (eng::GameObject* obj = o.Get()) DeliverOnContact(*obj);
    });
}

void Waiter::DeliverOnContact(eng::GameObject& other) {
    if (other.tag != names::TableTag) return;
    Table* t = other.GetComponent<Table>();
    if (!t) return;
    eng::Log::Debug(gameObject().name, ": at ", other.Path());
    Food* dish = collectedFood.Get();
    if (dish && t->isCustomerSit && dish->foodName == t->orderedFoodName && !t->isFoodDelivered && t == _table.Get()) {
        t->isFoodDelivered = true;
        dish->PayCash(t->tableTopTramsform.Get());
        collectedFood = nullptr;
    }
}

}  // namespace game
