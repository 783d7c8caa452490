#include "game/SceneRules.h"

#include <set>

#include "dining/CustomerSpawner.h"
#include "dining/FoodSpawner.h"
#include "economy/BuyPoint.h"
#include "economy/NavMeshBakeEditor.h"
#include "engine/core/Scene.h"
#include "engine/scene/LoadContext.h"

namespace game {

void ValidateGameScene(eng::Scene& scene, eng::LoadContext& ctx) {
    for (BuyPoint* bp : scene.FindAll<BuyPoint>(true)) {
        std::string at = ctx.PathOf(bp);
        if (bp->purchaseAmount < 1) ctx.Fail(at + "/purchaseAmount", "a price must be at least 1");
        if (!bp->objectToUnlock.IsSet()) ctx.Fail(at + "/objectToUnlock", "a buy point must guard an object");
        if (bp->tableBuyPoint && !bp->TableSource(true))
            ctx.Fail(at, "a table buy point needs a CustomerSpawner under its parent or grandparent");
    }
    for (NavMeshBakeEditor* setup : scene.FindAll<NavMeshBakeEditor>(true)) {
        std::string at = ctx.PathOf(setup);
        std::set<const BuyPoint*> seen;
        for (size_t i = 0; i < setup->buyPoints.size(); ++i) {
            std::string p = at + "/buyPoints/" + std::to_string(i);
            const BuyPoint* bp = setup->buyPoints[i].Get();
            if (!bp) ctx.Fail(p, "every entry must name a buy point");
            if (!seen.insert(bp).second) ctx.Fail(p, "the buy point is listed twice");
            int want = static_cast<int>(i) + 1;
            // Saved progress is keyed by these serials; the restore reads them before the set-up runs.
            if (bp->srNo != want)
                ctx.Fail(p, "the listed buy point has srNo " + std::to_string(bp->srNo) + " but its place gives " +
                                std::to_string(want) + " (run: restaurant --prepare-scene)");
            if (bp->gameObject().ActiveSelf())
                ctx.Fail(p, "the listed buy point must be stored hidden (run: restaurant --prepare-scene)");
        }
    }
    for (CustomerSpawner* source : scene.FindAll<CustomerSpawner>(true)) {
        std::string at = ctx.PathOf(source);
        if (source->foodNames.empty()) ctx.Fail(at + "/foodNames", "a room's menu needs at least one dish");
        if (source->orderedFoodSprites.size() < source->foodNames.size())
            ctx.Fail(at + "/orderedFoodSprites", "needs a picture for every entry of foodNames");
        if (!source->customerPrefab.IsSet()) ctx.Fail(at + "/customerPrefab", "expected the customer template");
    }
    for (FoodSpawner* counter : scene.FindAll<FoodSpawner>(true)) {
        std::string at = ctx.PathOf(counter);
        if (counter->food.size() < FoodSpawner::kSlots || counter->foodSpawnPoint.size() < FoodSpawner::kSlots)
            ctx.Fail(at, "a food counter needs two dish templates and two spawn points");
    }
}

}  // namespace game
