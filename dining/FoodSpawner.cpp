/*
 * Fills the slots of a food counter from dish templates and refills a slot once its dish is taken.
 * Start makes the first dishes; later, Refill spawns at once or queues the slot with a due time,
 * which Update compares with scene time. The slot number is written to the dish's foodIndex, which
 * ties it to its slot.
 */
#include "dining/FoodSpawner.h"

#include <algorithm>


#include "dining/Food.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace game {

void FoodSpawner::Reflect(eng::Reflector<FoodSpawner>& r) {
    r.Field("food", &FoodSpawner::food)
        .Doc("The dish template of each slot, in slot order; entries past `slots` are never made.")
        .Field("foodSpawnPoint", &FoodSpawner::foodSpawnPoint)
        .Doc("Where each slot's dish appears.")
        .Field("foodTakingPoint", &FoodSpawner::foodTakingPoint)
        .Doc("Where a waiter stands to take each slot's dish.")
        .Field("slots", &FoodSpawner::slots)
        .Min(1)
        .Max(16)
        .Doc("How many dishes the counter keeps out at once; each slot needs an entry of food and foodSpawnPoint.")
        .Field("refillSeconds", &FoodSpawner::refillSeconds)
        .Min(0)
        .Unit("s")
        .Doc("How long a slot stays empty after its dish is taken (0: a new dish at once).");
}

void FoodSpawner::Update() {
    if (pending_.empty()) return;
    const double now = scene().time.time;
    // Due slots are gathered first and spawned after the loop: a Refill during a spawn would add
    // to pending_ and could invalidate the iterator.
    std::vector<int> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
            due.push_back(it->slot);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (int slot : due) SpawnFood(slot);
}

void FoodSpawner::Refill(int foodIndex) {
    if (refillSeconds <= 0) {
        SpawnFood(foodIndex);
        return;
    }
    pending_.push_back({foodIndex, scene().time.time + refillSeconds});
}

void FoodSpawner::Start() {
    for (int k = 0; k < slots; ++k) SpawnFood(k);
}

size_t FoodSpawner::SlotCount() const {
    // The smallest of three bounds: 4 slots, 3 templates and 2 spawn points give 2. A negative
    // slots becomes 0 before the cast, which would otherwise make it a huge size_t.
    return std::min({static_cast<size_t>(std::max(slots, 0)), food.size(), foodSpawnPoint.size()});
}

void FoodSpawner::SpawnFood(int foodIndex) {
    // Start counts up to slots, not SlotCount, so indexes past the end of a list are turned away
    // here.
    if (foodIndex < 0 || static_cast<size_t>(foodIndex) >= food.size() ||
        static_cast<size_t>(foodIndex) >= foodSpawnPoint.size())
        return;
    eng::GameObject* point = foodSpawnPoint[static_cast<size_t>(foodIndex)].Get();
    eng::Vec3 pos = point ? point->transform.Position() : transform().Position();
    eng::GameObject* dish =
        eng::Instantiate(scene(), food[static_cast<size_t>(foodIndex)], pos, transform().Rotation(), &gameObject());
    if (!dish) return;
    if (auto* f = dish->GetComponent<Food>()) f->foodIndex = foodIndex;
}

std::string FoodSpawner::TemplateFoodName(size_t slot) const {
    return slot < food.size() ? eng::TemplateValue(scene(), food[slot], &Food::foodName) : std::string();
}

}  // namespace game
