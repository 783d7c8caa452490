#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace game {

/// The game-wide hub of the food-delivered notice.
class GameEvents : public eng::Component {
public:
    using Callback = std::function<void()>;
    /// Identifies a subscription so the same callback can be removed again.
    using CallbackId = const void*;

    /// The hub of the running scene; set when a hub is created, empty once it is gone.
    static eng::Ref<GameEvents> current;

    static void Reflect(eng::Reflector<GameEvents>&) {}
    void Awake() override;

    /// Appends a callback; subscribing the same one twice calls it twice.
    void SubscribeFoodDelivered(CallbackId id, Callback callback);
    /// Removes the most recent subscription of `id`, if any.
    void UnsubscribeFoodDelivered(CallbackId id);
    /// Calls every callback subscribed now, in subscription order. Changes made by a callback
    /// take effect from the next raise.
    void FoodDelivered();
    size_t SubscriberCount() const { return onFoodDelivered ? onFoodDelivered->size() : 0; }

private:
    struct Entry {
        CallbackId id;
        Callback call;
    };
    // Replaced whole on every change, so a raise keeps iterating the list it started with.
    std::shared_ptr<const std::vector<Entry>> onFoodDelivered = std::make_shared<const std::vector<Entry>>();
};

}  // namespace game
