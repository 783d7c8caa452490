#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "names/SceneNames.h"

namespace game {

class CashBatch;
class Customer;

/// The shared record of one dining table: its order, progress flags, chair and table-top points
/// and seated customer. Others write its fields; its one reaction of its own is raising the
/// food-delivered notice when a served dish enters its zone.
class Table : public eng::Component {
public:
    std::string orderedFoodName = names::NoOrderName;
    bool isFoodDelivered = false;
    bool isFull = false;
    bool isCustomerSit = false;
    eng::Ref<eng::GameObject> chairTransform;
    eng::Ref<eng::GameObject> tableTopTramsform;
    eng::Ref<Customer> _Customer;
    /// The last money pile left here (piles that merge join it while it lies); not saved.
    eng::Ref<CashBatch> pile;

    static void Reflect(eng::Reflector<Table>& r);
    /// The active tables of the room `member` stands in: everything under its parent.
    static std::vector<Table*> InRoomOf(const eng::GameObject& member);
    void OnTriggerEnter(eng::Collider& other) override;

private:
    void NotifyFoodDelivered();
};

}  // namespace game
