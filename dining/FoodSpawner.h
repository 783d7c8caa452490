#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace game {

/// A food counter with slots (two unless the scene says more), each always holding one dish
/// until a carrier takes it. A slot is its place in the lists: the dish made in slot k is
/// food[k], appears at foodSpawnPoint[k] and is taken from foodTakingPoint[k].
class FoodSpawner : public eng::Component {
public:
    static constexpr int kDefaultSlots = 2;

    int slots = kDefaultSlots;
    std::vector<eng::Prefab> food;                      // dish template of each slot
    std::vector<eng::Ref<eng::GameObject>> foodSpawnPoint;   // where each slot's dish appears
    std::vector<eng::Ref<eng::GameObject>> foodTakingPoint;  // where a waiter stands to take it
    /// Optional: a taken dish's slot fills again after this long (0: at once).
    float refillSeconds = 0;  // seconds, >= 0

    static void Reflect(eng::Reflector<FoodSpawner>& r);
    void Start() override;
    void Update() override;
    void SpawnFood(int foodIndex);
    /// A carrier took slot `foodIndex`'s dish: a new one appears now or after `refillSeconds`.
    void Refill(int foodIndex);

    /// The designed food name of slot k's dish template (read from the template).
    std::string TemplateFoodName(size_t slot) const;
    /// The slots that make a dish: `slots`, or fewer when the lists are shorter.
    size_t SlotCount() const;

private:
    struct PendingRefill {
        int slot;
        double due;  // scene time
    };
    std::vector<PendingRefill> pending_;
};

}  // namespace game
