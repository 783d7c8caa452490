#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng

namespace game {

class Food;
class FoodSpawner;
class Table;

/// A hired waiter: picks a seated customer whose table has no food, fetches the ordered dish
/// from its counter and serves it; every food-delivered notice makes it re-check its job.
class Waiter : public eng::Component {
public:
    std::vector<eng::Ref<Table>> tables;  // scratch list of the latest scan
    eng::Ref<Table> _table;
    eng::Ref<Food> collectedFood;
    eng::Ref<FoodSpawner> _FoodSpawner;
    eng::Ref<eng::Animator> animator;
    bool canCheck = false;
    std::string foodNameOfDeliver;

    static constexpr float kRetrySeconds = 2.0f;

    static void Reflect(eng::Reflector<Waiter>& r);
    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;

    void FindAvailableTable();
    void GotoTable();
    void Go(eng::Vec3 pos);
    /// Its table's customer left before being served: it drops the job and looks for another,
    /// keeping a dish it carries for a table that wants one.
    void JobGone();
    /// Walks at its template's speed times `factor` (the waiter-speed upgrade).
    void SetSpeedFactor(float factor);

private:
    void FindTable();
    void HandleFoodDelivered();
    void DeliverOnContact(eng::GameObject& other);
    void Scan();
    void SetWalk(bool walking);

    eng::Ref<eng::NavMeshAgent> agent;
    float baseSpeed_ = -1;  // the agent's own speed, kept when the first factor is set
};

}  // namespace game
