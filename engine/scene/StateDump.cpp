/*
 * Walks the object tree with an explicit stack and turns it into one JSON value. Each stack entry
 * already carries its object's path, hierarchy activity and world placement, so a child's entry
 * needs only its parent's. The field values come from the dump functions held in the class
 * registry.
 */
#include "engine/scene/StateDump.h"

#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/scene/Reflect.h"

namespace eng {

namespace {

// What an object's children inherit, so each object costs the same however deep it sits.
// The world placement is composed exactly as Transform composes it, step for step.
struct Placed {
    const GameObject* object;
    std::string path;
    bool activeInHierarchy;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

Placed Place(const GameObject& o, const Placed* parent) {
    const Transform& t = o.transform;
    if (!parent) return {&o, o.name, o.ActiveSelf(), t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    // The local position is scaled by the parent, then rotated, then shifted: under an unrotated
    // parent at (10,0,0) with scale (2,2,2), a child at local (1,0,0) lands at (12,0,0).
    return {&o,
            parent->path + "/" + o.name,
            parent->activeInHierarchy && o.ActiveSelf(),
            parent->position + parent->rotation * Scale(parent->scale, t.LocalPosition()),
            (parent->rotation * t.LocalRotation()).Normalized(),
            Scale(parent->scale, t.LocalScale())};
}

}  // namespace

Json DumpSceneState(const Scene& scene) {
    Json objects = Json::array();
    const Registry& reg = Registry::Instance();
    // Depth first in hierarchy order, without recursion.
    std::vector<Placed> todo;
    const auto& roots = scene.Roots();
    // Pushed last to first, so the first root is popped first.
    for (size_t i = roots.size(); i-- > 0;) todo.push_back(Place(*roots[i], nullptr));
    while (!todo.empty()) {
        // Moved out of the stack because pushing the children can reallocate it while Place still
        // reads this entry.
        Placed at = std::move(todo.back());
        todo.pop_back();
        const GameObject& o = *at.object;
        Json comps = Json::object();
        for (auto& c : o.Components()) {
            const ClassInfo* cls = reg.Of(*c);
            // Components of unregistered classes are left out of the dump.
            if (!cls) continue;
            Json fields = Json::object();
            for (auto& f : cls->fields) f.dump(*c, fields[f.name]);
            std::string key = cls->name;
            // A repeated class gets a numbered key, "Name#2" and then "Name#3", so it doesn't
            // overwrite the earlier one.
            for (int n = 2; comps.contains(key); ++n) key = cls->name + "#" + std::to_string(n);
            comps[key] = std::move(fields);
        }
        Vec3 p = at.position;
        objects.push_back({{"path", at.path},
                           {"id", o.sceneId.empty() ? Json(nullptr) : Json(o.sceneId)},
                           {"tag", o.tag},
                           {"active", o.ActiveSelf()},
                           {"activeInHierarchy", at.activeInHierarchy},
                           {"position", Json::array({p.x, p.y, p.z})},
                           {"components", std::move(comps)}});
        const auto& children = o.Children();
        for (size_t i = children.size(); i-- > 0;) todo.push_back(Place(*children[i], &at));
    }
    return {{"frame", scene.time.frameCount}, {"time", scene.time.time}, {"objects", std::move(objects)}};
}

}  // namespace eng
