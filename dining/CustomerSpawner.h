#pragma once
#include <string>
#include <vector>

#include "dining/MenuEntry.h"
#include "engine/core/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Reflect.h"

namespace game {

/// A room's customer source and menu: fills the room's tables one customer a second, then sends
/// one customer whenever asked.
class CustomerSpawner : public eng::Component {
public:
    int tablesCount = 0;  // arrivals still due from the first filling
    eng::Prefab customerPrefab;
    eng::Ref<eng::GameObject> spawnPos;
    eng::Ref<eng::GameObject> exitTransform;
    std::vector<std::string> orderedFoodSprites;  // pictures, parallel to foodNames
    std::vector<std::string> foodNames;
    /// The menu as one list; when given, it fills foodNames and orderedFoodSprites at creation.
    std::vector<MenuEntry> menu;

    static void Reflect(eng::Reflector<CustomerSpawner>& r);
    void Awake() override;
    void Start() override;
    /// The menu, from whichever form the scene gives it in.
    std::vector<MenuEntry> Menu() const;
    void SpawnCustomer();
};

}  // namespace game
