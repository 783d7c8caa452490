/*
 * Makes the navigation components known to scene files and adds two steps to the scene's
 * validators. One reads the navigation settings and measures the walkable floors against the
 * bake's cell limit, reporting faults through the load context. The other asks NavWorld for its
 * mesh when the scene has a walkable floor.
 */
#include "engine/nav/NavComponents.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/NavWalkable.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

namespace {

void CheckNavigation(Scene& scene, LoadContext& ctx) {
    // With no navigation settings the defaults stand, and the floors are still measured, with 0.1
    // m cells.
    NavBakeSettings settings;
    if (SceneInfo* info = scene.FindData<SceneInfo>()) {
        if (info->Settings().is_object() && info->Settings().contains("navigation")) {
            settings = NavBakeSettings::FromJson(info->Settings()["navigation"], [&](const std::string& key, const std::string& what) {
                // A bad cellSize is reported at /settings/navigation/cellSize; the empty key, for
                // settings that are no object, gives /settings/navigation.
                ctx.Fail("/settings/navigation" + (key.empty() ? std::string() : "/" + key), what);
            });
        }
    }
    std::vector<NavBox> walkables;
    const NavWalkable* widest = nullptr;  // named in the message
    double widestCells = -1;
    scene.ForEachObject([&](GameObject& o) {
        for (auto& c : o.Components()) {
            if (auto* w = dynamic_cast<NavWalkable*>(c.get())) {
                // Must stay the same box as BoxOf in NavMeshBuilder.cpp makes, or the check
                // measures other floors than the bake. The absolute values below are for mirrored
                // scales.
                Vec3 s = Scale(w->size, o.transform.LossyScale());
                walkables.push_back({o.transform.Position(), o.transform.Rotation(),
                                     Vec3{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)} * 0.5f});
                double cells = NavBakeCells({walkables.back()}, settings);
                // Starting from -1, the first floor is taken; on a tie the earlier one stays. A
                // floor with a non-finite corner costs INFINITY and so wins over finite ones.
                if (!(cells <= widestCells)) {
                    widest = w;
                    widestCells = cells;
                }
            }
        }
    });
    // The bake runs in play, on the first frame that needs it: refuse now what it cannot do.
    double cells = NavBakeCells(walkables, settings);
    // The limit is 4194304. At 0.1 m cells a level 200 m square floor takes 2000 x 2000 = 4000000
    // and passes; two of them stacked count 8000000 and fail. NaN fails too.
    if (!(cells <= kMaxNavBakeCells)) {
        char text[320];
        std::snprintf(text, sizeof text, "the walkable floors need %.3g navigation cells (each floor counted, stacked ones "
                      "too), over the %.3g a bake may have (fewer or smaller floors, or a larger settings/navigation/cellSize)", cells, kMaxNavBakeCells);
        // Names the costliest floor, even when only the sum of several is over the limit.
        ctx.Fail(widest ? ctx.PathOf(widest) : std::string("/settings/navigation"), text);
    }
}

// The mesh is ready before the first frame: baked on the first customer it would be a hitch in
// the middle of play.
void BakeAtLoad(Scene& scene, LoadContext& /*ctx*/) {
    bool walkable = false;
    scene.ForEachObject([&](GameObject& o) {
        if (!walkable && o.GetComponent<NavWalkable>()) walkable = true;
    });
    // Called for its effect; the answer is not needed here.
    if (walkable) scene.System<NavWorld>().HasMesh();
}

}  // namespace

void RegisterNavComponents() {
    // Keeps a second call from adding the types and both validators again.
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::Instance();
    r.Register<NavWalkable>("NavWalkable");
    r.Register<NavObstacle>("NavObstacle");
    r.Register<NavMeshAgent>("NavMeshAgent");
    AddSceneValidator(CheckNavigation);
    AddSceneValidator(BakeAtLoad);
}

}  // namespace eng
