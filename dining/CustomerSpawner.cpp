/*
 * Keeps a room supplied with diners and holds the dishes they order from. Awake settles the menu
 * lists, Start counts the room's tables and begins a one-second repeat, and SpawnCustomer counts
 * that number down until the repeat stops. After that, diners come from outside calls, such as a
 * Customer reaching the exit.
 */
#include "dining/CustomerSpawner.h"

#include "dining/Customer.h"
#include "dining/Table.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneLoader.h"

namespace game {

void CustomerSpawner::Reflect(eng::Reflector<CustomerSpawner>& r) {
    r.Field("tablesCount", &CustomerSpawner::tablesCount)
        .Field("customerPrefab", &CustomerSpawner::customerPrefab)
        .Ref("spawnPos", &CustomerSpawner::spawnPos)
        .Ref("exitTransform", &CustomerSpawner::exitTransform)
        .Picture("orderedFoodSprites", &CustomerSpawner::orderedFoodSprites)
        .Doc("The pictures of the menu, entry r showing dish r of foodNames (the older form of `menu`).")
        .Field("foodNames", &CustomerSpawner::foodNames)
        .Doc("The dishes of the room's menu (the older form of `menu`).")
        .Field("menu", &CustomerSpawner::menu)
        .Doc("The room's menu: each dish with the picture its customers show; give this or foodNames with "
             "orderedFoodSprites.")
        .Method("SpawnCustomer", &CustomerSpawner::SpawnCustomer);
}

void CustomerSpawner::Awake() {
    if (menu.empty()) return;
    // Customer::SitDown draws one index and uses it in both lists, so they are rebuilt together,
    // entry for entry.
    foodNames.clear();
    orderedFoodSprites.clear();
    for (auto& entry : menu) {
        foodNames.push_back(entry.dish);
        orderedFoodSprites.push_back(entry.picture);
    }
}

std::vector<MenuEntry> CustomerSpawner::Menu() const {
    if (!menu.empty()) return menu;
    std::vector<MenuEntry> out;
    // A dish beyond the end of the picture list still gets an entry, with an empty picture.
    for (size_t i = 0; i < foodNames.size(); ++i)
        out.push_back({foodNames[i], i < orderedFoodSprites.size() ? orderedFoodSprites[i] : std::string()});
    return out;
}

void CustomerSpawner::Start() {
    tablesCount = static_cast<int>(Table::InRoomOf(gameObject()).size());
    eng::Log::Debug(gameObject().Path(), ": ", tablesCount, " tables");
    // A room without tables gets no customers now; a table bought later still asks for one.
    if (tablesCount > 0) InvokeRepeating(&CustomerSpawner::SpawnCustomer, 1.0f, 1.0f);
}

void CustomerSpawner::SpawnCustomer() {
    eng::GameObject* from = spawnPos.Get();
    eng::Vec3 pos = from ? from->transform.Position() : transform().Position();
    eng::Quat rot = from ? from->transform.Rotation() : transform().Rotation();
    // Placed under the spawner's own parent, because Customer::Start searches its parent for the
    // spawner.
    eng::GameObject* made = eng::Instantiate(scene(), customerPrefab, pos, rot, gameObject().Parent());
    if (made)
        if (auto* c = made->GetComponent<Customer>()) c->exitTransform = exitTransform;
    --tablesCount;
    eng::Log::Debug(gameObject().Path(), ": ", tablesCount, " arrivals due");
    // With 3 tables and no outside calls, the repeat runs three times, 3 to 2 to 1 to 0, and ends
    // here. Later calls go on to -1, -2 and cancel nothing.
    if (tablesCount == 0) CancelInvoke(&CustomerSpawner::SpawnCustomer);
}

}  // namespace game
