/*
 * Lists the tables of a room and raises the food-delivered notice when an object with the serve
 * tag enters a table's zone. The table's own fields stay unchanged by that.
 */
#include "dining/Table.h"

#include "dining/Customer.h"
#include "engine/physics/Collider.h"
#include "staff/GameEvents.h"

namespace game {

std::vector<Table*> Table::InRoomOf(const eng::GameObject& member) {
    const eng::GameObject* room = member.Parent();
    return room ? room->GetComponentsInChildren<Table>() : std::vector<Table*>{};
}

void Table::Reflect(eng::Reflector<Table>& r) {
    r.Field("orderedFoodName", &Table::orderedFoodName)
        .Field("isFoodDelivered", &Table::isFoodDelivered)
        .Field("isFull", &Table::isFull)
        .Field("isCustomerSit", &Table::isCustomerSit)
        .Ref("chairTransform", &Table::chairTransform)
        .Ref("tableTopTramsform", &Table::tableTopTramsform)
        .Ref("_Customer", &Table::_Customer);
}

void Table::OnTriggerEnter(eng::Collider& other) {
    if (other.gameObject().tag == names::ServeTriggerTag) NotifyFoodDelivered();
}

void Table::NotifyFoodDelivered() {
    // The hub is looked up when the routine runs, so no pointer to it is held meanwhile; with no
    // current hub, nothing is sent.
    StartOneFrameRoutine([] {
        if (GameEvents* hub = GameEvents::current.Get()) hub->FoodDelivered();
    });
}

}  // namespace game
