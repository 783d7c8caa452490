#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace game {

/// A food counter with two slots, each always holding one dish until a carrier takes it.
class FoodSpawner : public eng::Component {
public:
    static constexpr int kSlots = 2;

    std::vector<eng::Prefab> food;                      // dish template of each slot
    std::vector<eng::Ref<eng::GameObject>> foodSpawnPoint;   // where each slot's dish appears
    std::vector<eng::Ref<eng::GameObject>> foodTakingPoint;  // where a waiter stands to take it

    static void Reflect(eng::Reflector<FoodSpawner>& r);
    void Start() override;
    void SpawnFood(int foodIndex);

    /// The designed food name and slot index of slot k's dish template (read from the template).
    std::string TemplateFoodName(size_t slot) const;
    int TemplateFoodIndex(size_t slot) const;
};

}  // namespace game
