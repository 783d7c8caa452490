#include "dining/FoodSpawner.h"

#include "dining/Food.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace game {

void FoodSpawner::Reflect(eng::Reflector<FoodSpawner>& r) {
    r.Field("food", &FoodSpawner::food)
        .Field("foodSpawnPoint", &FoodSpawner::foodSpawnPoint)
        .Field("foodTakingPoint", &FoodSpawner::foodTakingPoint);
}

void FoodSpawner::Start() {
    SpawnFood(0);
    SpawnFood(1);
}

void FoodSpawner::SpawnFood(int foodIndex) {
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

int FoodSpawner::TemplateFoodIndex(size_t slot) const {
    return slot < food.size() ? eng::TemplateValue(scene(), food[slot], &Food::foodIndex) : Food().foodIndex;
}

}  // namespace game
