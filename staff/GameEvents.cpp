/*
 * Keeps the food-delivered subscriptions as a shared list that is copied, changed and swapped in,
 * and calls them in turn when the notice is raised.
 */
#include "staff/GameEvents.h"

namespace game {

eng::Ref<GameEvents> GameEvents::current;

void GameEvents::Awake() { current = this; }

void GameEvents::SubscribeFoodDelivered(CallbackId id, Callback callback) {
    auto next = std::make_shared<std::vector<Entry>>(*onFoodDelivered);
    next->push_back({id, std::move(callback)});
    onFoodDelivered = std::move(next);
}

void GameEvents::UnsubscribeFoodDelivered(CallbackId id) {
    auto next = std::make_shared<std::vector<Entry>>(*onFoodDelivered);
    // Searched from the end: with ids A, B, A the last A goes. An unknown id leaves the current
    // list in place.
    for (size_t i = next->size(); i-- > 0;)
        if ((*next)[i].id == id) {
            next->erase(next->begin() + static_cast<long>(i));
            onFoodDelivered = std::move(next);
            return;
        }
}

void GameEvents::FoodDelivered() {
    // This extra owner keeps the list alive if a callback subscribes or unsubscribes during the
    // loop.
    auto snapshot = onFoodDelivered;
    for (auto& e : *snapshot) e.call();
}

}  // namespace game
