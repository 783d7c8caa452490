#include "engine/nav/NavComponents.h"

#include "engine/core/Scene.h"
#include "engine/nav/NavBakeSettings.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

namespace {

void CheckSize(LoadContext& ctx, const Component& c, Vec3 size) {
    if (size.x < 0 || size.y < 0 || size.z < 0) ctx.Fail(ctx.PathOf(&c) + "/size", "expected sizes of 0 or more");
}

void CheckAgent(LoadContext& ctx, const NavMeshAgent& a) {
    struct Limit {
        const char* name;
        float value;
        bool positive;
    };
    const Limit limits[] = {{"speed", a.speed, false},
                            {"acceleration", a.acceleration, false},
                            {"angularSpeed", a.angularSpeed, false},
                            {"radius", a.radius, true},
                            {"height", a.height, true},
                            {"stoppingDistance", a.stoppingDistance, false}};
    for (const Limit& l : limits) {
        if (l.positive ? l.value > 0 : l.value >= 0) continue;
        ctx.Fail(ctx.PathOf(&a) + "/" + l.name, l.positive ? "expected a number above 0" : "expected 0 or more");
    }
}

void CheckNavigation(Scene& scene, LoadContext& ctx) {
    if (SceneInfo* info = scene.FindData<SceneInfo>()) {
        if (info->settings.is_object() && info->settings.contains("navigation")) {
            NavBakeSettings::FromJson(info->settings["navigation"], [&](const std::string& key, const std::string& what) {
                ctx.Fail("/settings/navigation" + (key.empty() ? std::string() : "/" + key), what);
            });
        }
    }
    scene.ForEachObject([&](GameObject& o) {
        for (auto& c : o.Components()) {
            if (auto* w = dynamic_cast<NavWalkable*>(c.get())) CheckSize(ctx, *w, w->size);
            if (auto* ob = dynamic_cast<NavObstacle*>(c.get())) CheckSize(ctx, *ob, ob->size);
            if (auto* a = dynamic_cast<NavMeshAgent*>(c.get())) CheckAgent(ctx, *a);
        }
    });
}

}  // namespace

void RegisterNavComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    Registry& r = Registry::Instance();
    r.Register<NavWalkable>("NavWalkable");
    r.Register<NavObstacle>("NavObstacle");
    r.Register<NavMeshAgent>("NavMeshAgent");
    AddSceneValidator(CheckNavigation);
}

}  // namespace eng
