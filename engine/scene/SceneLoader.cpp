/*
 * Turns a scene file's text into live objects and copies templates at run time. Loading decodes
 * the document into a description kept in the scene's SceneInfo, builds the file's objects from
 * it, builds each template once as a trial, and then runs the validators. Instantiate goes through
 * the same build but reads the stored description, so it needs a scene loaded before. Registered
 * checks and validators are shared by all scenes.
 */
#include "engine/scene/SceneLoader.h"

#include <nlohmann/json.hpp>

#include "engine/core/FileAccess.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

namespace {

// Built on the first call, so other files may register from their static initialisers whatever the
// order.
std::vector<SceneValidator>& Validators() {
    static std::vector<SceneValidator> v;
    return v;
}

std::vector<ComponentCheck>& ComponentChecks() {
    static std::vector<ComponentCheck> v;
    return v;
}

// Iterative: the hierarchy's depth is bounded at load, but a walk should not depend on it.
void CheckComponents(GameObject& root, LoadContext& ctx) {
    if (ComponentChecks().empty()) return;
    std::vector<GameObject*> todo{&root};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        for (auto& c : o->Components())
            for (auto& check : ComponentChecks()) check(*c, ctx);
        for (GameObject* child : o->Children()) todo.push_back(child);
    }
}

// One build of a described tree: the objects made, in the description's hierarchy order, so
// references resolve by index. `checked` (at load) records component paths for later checks.
struct Build {
    Scene& scene;
    LoadContext* checked = nullptr;
    bool keepIds = false;
    std::vector<GameObject*> objects;
    std::vector<const ObjectDescription*> described;
};

// Records the object before its children, so its index is its place in a depth-first walk: for A
// with children B and C, and D under B, the order is A 0, B 1, D 2, C 3. References inside the
// tree and the pairing of objects with described both rest on this order.
GameObject* MakeObject(Build& b, const ObjectDescription& d, GameObject* parent) {
    GameObject* obj = b.scene.CreateObject(d.name, parent);
    b.objects.push_back(obj);
    if (b.checked && b.objects.size() % 1024 == 0) ThrowIfLoadStopped(b.checked->File());
    b.described.push_back(&d);
    // Kept for the file's own objects alone; a template may be copied many times, and its copies
    // would repeat the id.
    if (b.keepIds && !d.id.empty()) obj->sceneId = d.id;
    obj->tag = d.tag;
    obj->layer = d.layerIndex;
    obj->transform.SetLocalPosition(d.position);
    obj->transform.SetLocalRotation(d.rotation);
    obj->transform.SetLocalScale(d.scale);
    for (auto& c : d.components) {
        // Added in the description's order, since BuildTree matches component k of the object with
        // described component k.
        Component* made = obj->AddComponent(c.cls->create());
        if (b.checked) b.checked->SetPath(made, c.path);
    }
    for (auto& child : d.children) MakeObject(b, child, obj);
    // Applied last so that children are built under it whatever its state.
    if (!d.active) obj->SetActive(false);
    return obj;
}

// Every object first, then the fields: a reference may name any object of the build.
void BuildTree(Build& b, const TreeDescription& tree, std::vector<GameObject*>* roots,
               const std::map<std::string, Ref<GameObject>>* outer) {
    b.objects.reserve(static_cast<size_t>(tree.objectCount));
    b.described.reserve(static_cast<size_t>(tree.objectCount));
    for (auto& root : tree.roots) {
        GameObject* made = MakeObject(b, root, nullptr);
        if (roots) roots->push_back(made);
    }
    BuildRefs refs{&b.objects, outer};
    for (size_t i = 0; i < b.objects.size(); ++i) {
        const auto& comps = b.objects[i]->Components();
        const auto& described = b.described[i]->components;
        for (size_t k = 0; k < described.size(); ++k)
            for (auto& v : described[k].values) v.field->apply(*comps[k], *v.stored, refs);
    }
}

// Gives nullptr when the scene has no SceneInfo, no description, no such template or one without
// roots. A tree that is found therefore also means a non-null info and a first root, which the
// callers use without testing.
const TreeDescription* FindTemplate(Scene& scene, const Prefab& prefab, SceneInfo** infoOut = nullptr) {
    SceneInfo* info = scene.FindData<SceneInfo>();
    if (infoOut) *infoOut = info;
    if (!info || !info->description) return nullptr;
    auto it = info->description->templates.find(prefab.name);
    if (it == info->description->templates.end() || it->second.roots.empty()) return nullptr;
    return &it->second;
}

}  // namespace

void AddSceneValidator(SceneValidator validator) { Validators().push_back(std::move(validator)); }
void AddComponentCheck(ComponentCheck check) { ComponentChecks().push_back(std::move(check)); }

void LoadSceneJson(Scene& scene, const Json& doc, const std::string& fileLabel, const LoadOptions& options) {
    // Thrown outside the try block, so a scene that already holds objects is refused without being
    // cleared.
    if (scene.ObjectCount() != 0) throw LoadError(fileLabel + ": a scene is loaded only into an empty scene");
    try {
        scene.BeginBatch();
        SceneInfo& info = scene.Data<SceneInfo>();
        info.file = fileLabel;
        info.assetsDir = options.assetsDir;
        std::shared_ptr<const SceneDescription> description = DescribeScene(scene, info, doc, fileLabel);
        info.description = description;
        LoadContext ctx(scene, fileLabel);
        ctx.info = &info;
        ctx.assetsDir = options.assetsDir;
        Build build{scene, &ctx, true, {}, {}};
        std::vector<GameObject*> roots;
        BuildTree(build, description->objects, &roots, nullptr);
        for (GameObject* root : roots) CheckComponents(*root, ctx);
        // Filled before the templates are built, because their references may name the file's
        // objects through this map.
        for (size_t i = 0; i < build.objects.size(); ++i)
            if (!build.described[i]->id.empty()) info.ids[build.described[i]->id] = build.objects[i];
        // Every template is built once and thrown away, so a fault in one shows now, not mid-game.
        for (auto& [name, tree] : description->templates) {
            LoadContext tctx(scene, fileLabel);
            tctx.info = &info;
            tctx.assetsDir = options.assetsDir;
            Build tbuild{scene, &tctx, false, {}, {}};
            std::vector<GameObject*> troots;
            BuildTree(tbuild, tree, &troots, &info.ids);
            for (GameObject* root : troots) {
                CheckComponents(*root, tctx);
                // Gone before the validators run, which then see just the file's objects.
                scene.DestroyImmediate(root);
            }
        }
        for (auto& v : Validators()) v(scene, ctx);
    } catch (const LoadError&) {
        scene.Clear();
        throw;
    } catch (const LoadStopped&) {
        scene.Clear();
        throw;
    } catch (const std::exception& e) {
        scene.Clear();
        // Another standard exception, such as one from the JSON library, becomes a LoadError with
        // the file's label in front; LoadError and LoadStopped pass on unchanged.
        throw LoadError(EscapeControlBytes(fileLabel + ": " + e.what()));
    }
    scene.EndBatch();
}

void LoadSceneFile(Scene& scene, const std::string& path, const LoadOptions& options) {
    std::string text;
    // An empty answer means success; otherwise it is the reason, reported after the path.
    const std::string why = ReadRegularFile(path, kMaxSceneFileBytes, text);
    if (!why.empty()) throw LoadError(EscapeControlBytes(path + ": " + why));
    Json doc = ParseJsonText(text, path);
    LoadSceneJson(scene, doc, path, options);
}

GameObject* Instantiate(Scene& scene, const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent) {
    SceneInfo* info = nullptr;
    const TreeDescription* tree = FindTemplate(scene, prefab, &info);
    if (!tree) return nullptr;
    // Copied from the description checked at load: no decoding and no checks here.
    scene.BeginBatch();
    Build build{scene, nullptr, false, {}, {}};
    BuildTree(build, *tree, nullptr, &info->ids);
    // FindTemplate gives no tree without roots, and MakeObject records a root before its children,
    // so the first object is the template's root.
    GameObject* root = build.objects.front();
    // Set while the root has no parent, when local and world placement are the same; parenting
    // afterwards with true keeps that placement. The template's own position and rotation are
    // replaced, its scale stays.
    root->transform.SetLocalPosition(position);
    root->transform.SetLocalRotation(rotation);
    if (parent) root->SetParent(parent, true);
    scene.EndBatch();
    return root;
}

Vec3 TemplatePosition(Scene& scene, const Prefab& prefab) {
    const TreeDescription* tree = FindTemplate(scene, prefab);
    // Without the template the answer is a default Vec3, which a caller cannot tell from a
    // template stored at that position.
    return tree ? tree->roots[0].position : Vec3{};
}

const ComponentDescription* FindTemplateComponent(Scene& scene, const Prefab& prefab, const ClassInfo* cls) {
    const TreeDescription* tree = FindTemplate(scene, prefab);
    return tree && cls ? tree->roots[0].FindComponent(cls) : nullptr;
}

}  // namespace eng
