#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneDescription.h"

namespace eng {

class Component;
class GameObject;
class Scene;

/// Deepest nesting of objects through "children" (a top-level object is at depth 1).
constexpr int kMaxChildDepth = 24;
/// Largest scene file read.
constexpr uint64_t kMaxSceneFileBytes = uint64_t{64} << 20;

struct LoadOptions {
    /// Asset paths must name files inside this folder; empty skips the check on disk.
    std::string assetsDir;
};

/// Loads a scene file into an empty scene (its text read with ParseJsonText). All or nothing: on any fault the scene is left empty
/// and a LoadError names the file, the JSON path and what was expected. Awake runs at the end.
void LoadSceneFile(Scene& scene, const std::string& path, const LoadOptions& options = {});
void LoadSceneJson(Scene& scene, const nlohmann::json& doc, const std::string& fileLabel,
                   const LoadOptions& options = {});

/// Creates a copy of a template at a world position and rotation, at the top level or under
/// `parent` (keeping that placement). References among the template's parts point to the
/// copy's parts. Creation calls of the copy run before it returns.
GameObject* Instantiate(Scene& scene, const Prefab& prefab, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);
/// The position stored on the template's root object.
Vec3 TemplatePosition(Scene& scene, const Prefab& prefab);

/// The description of the first component of class `cls` on a template's root object, or nullptr.
const ComponentDescription* FindTemplateComponent(Scene& scene, const Prefab& prefab, const ClassInfo* cls);

/// The value a template's root object gives a field of its first component of class C: the one
/// the file sets, else the class's default (also when the template has no such component).
/// Reads what a copy would get without making one. Only for fields kept as their own value.
template <class C, class F>
F TemplateValue(Scene& scene, const Prefab& prefab, F C::*member) {
    const ClassInfo* cls = Registry::Instance().OfClass<C>();
    if (!cls) return F{};
    if (const ComponentDescription* c = FindTemplateComponent(scene, prefab, cls))
        if (const F* set = c->Get(member)) return *set;
    return static_cast<const C&>(cls->Prototype()).*member;
}

/// Checks run on a whole loaded scene before any creation call (a game's rules for its scene
/// data). Report a fault with ctx.Fail(ctx.PathOf(component), ...).
using SceneValidator = std::function<void(Scene&, LoadContext&)>;
void AddSceneValidator(SceneValidator validator);
/// A check of one component's loaded fields, run on every component of the file's objects and
/// templates once its references are set, before the scene validators.
using ComponentCheck = std::function<void(Component&, LoadContext&)>;
void AddComponentCheck(ComponentCheck check);

}  // namespace eng
