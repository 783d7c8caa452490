#include "engine/scene/StateDump.h"

#include "engine/core/Scene.h"
#include "engine/scene/Reflect.h"

namespace eng {

Json DumpSceneState(const Scene& scene) {
    Json objects = Json::array();
    const Registry& reg = Registry::Instance();
    scene.ForEachObject([&](GameObject& o) {
        Json comps = Json::object();
        for (auto& c : o.Components()) {
            const ClassInfo* cls = reg.Of(*c);
            if (!cls) continue;
            Json fields = Json::object();
            for (auto& f : cls->fields) fields[f.name] = f.dump(*c);
            std::string key = cls->name;
            for (int n = 2; comps.contains(key); ++n) key = cls->name + "#" + std::to_string(n);
            comps[key] = std::move(fields);
        }
        Vec3 p = o.transform.Position();
        objects.push_back({{"path", o.Path()},
                           {"id", o.sceneId.empty() ? Json(nullptr) : Json(o.sceneId)},
                           {"tag", o.tag},
                           {"active", o.ActiveSelf()},
                           {"activeInHierarchy", o.ActiveInHierarchy()},
                           {"position", Json::array({p.x, p.y, p.z})},
                           {"components", std::move(comps)}});
    });
    return {{"frame", scene.time.frameCount}, {"time", scene.time.time}, {"objects", std::move(objects)}};
}

}  // namespace eng
