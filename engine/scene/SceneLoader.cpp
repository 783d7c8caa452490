#include "engine/scene/SceneLoader.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

namespace {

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

const char* const kObjectKeys[] = {"id",       "name",  "tag",        "layer",   "active",
                                   "position", "rotation", "scale", "components", "children"};

void CheckKeys(const Json& j, LoadContext& ctx, const std::string& p) {
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* key : kObjectKeys) known = known || k == key;
        if (!known)
            ctx.Fail(p + "/" + k,
                     "unknown key of an object (expected id, name, tag, layer, active, position, rotation, "
                     "scale, components, children)");
    }
}

void BuildComponent(GameObject& obj, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_object()) ctx.Expected(p, "a component {\"type\": CLASS, ...}", j);
    if (!j.contains("type") || !j["type"].is_string()) ctx.Fail(p + "/type", "expected the component's class name");
    std::string type = j["type"].get<std::string>();
    const ClassInfo* cls = Registry::Instance().Find(type);
    if (!cls) ctx.Fail(p + "/type", "no component class is named \"" + type + "\"");
    Component* c = obj.AddComponent(cls->create());
    ctx.SetPath(c, p);
    for (auto& [key, value] : j.items()) {
        if (key == "type") continue;
        const FieldInfo* f = cls->FindField(key);
        if (!f) {
            std::string names;
            for (auto& fi : cls->fields) names += (names.empty() ? "" : ", ") + fi.name;
            ctx.Fail(p + "/" + key, "unknown field of " + type + (names.empty() ? " (it has none)" : " (fields: " + names + ")"));
        }
        f->load(*c, value, ctx, p + "/" + key);
    }
}

void LoadScale(const Json& j, Vec3& scale, LoadContext& ctx, const std::string& p) {
    FieldCodec<Vec3>::Load(j, scale, ctx, p);
    // A negative scale turns faces and colliders inside out. Zero is allowed: it hides an
    // object, as a grow-in animation's start does.
    if (!(scale.x >= 0 && scale.y >= 0 && scale.z >= 0)) ctx.Expected(p, "three numbers of 0 or more", j);
}

GameObject* BuildObject(Scene& scene, const Json& j, GameObject* parent, LoadContext& ctx, const std::string& p,
                        bool keepIds, int depth = 1) {
    if (!j.is_object()) ctx.Expected(p, "an object {\"name\": ..., ...}", j);
    if (depth > kMaxChildDepth)
        ctx.Fail(p, "objects nest deeper than " + std::to_string(kMaxChildDepth) + " levels through children");
    CheckKeys(j, ctx, p);
    std::string name = "GameObject";
    if (j.contains("name")) FieldCodec<std::string>::Load(j["name"], name, ctx, p + "/name");
    GameObject* obj = scene.CreateObject(name, parent);
    if (j.contains("id")) {
        std::string id;
        FieldCodec<std::string>::Load(j["id"], id, ctx, p + "/id");
        if (id.empty()) ctx.Fail(p + "/id", "an id must not be empty");
        ctx.AddId(id, obj, p);
        if (keepIds) obj->sceneId = id;
    }
    if (j.contains("tag")) FieldCodec<std::string>::Load(j["tag"], obj->tag, ctx, p + "/tag");
    if (j.contains("layer")) {
        std::string layer;
        FieldCodec<std::string>::Load(j["layer"], layer, ctx, p + "/layer");
        int index = ctx.info ? ctx.info->LayerIndex(layer) : (layer == "Default" ? 0 : -1);
        if (index < 0) ctx.Fail(p + "/layer", "no layer is named \"" + layer + "\" (see the file's \"layers\")");
        obj->layer = index;
    }
    if (j.contains("position")) {
        Vec3 position = obj->transform.LocalPosition();
        FieldCodec<Vec3>::Load(j["position"], position, ctx, p + "/position");
        obj->transform.SetLocalPosition(position);
    }
    if (j.contains("rotation")) {
        Vec3 e;
        FieldCodec<Vec3>::Load(j["rotation"], e, ctx, p + "/rotation");
        obj->transform.SetLocalRotation(Quat::Euler(e));
    }
    if (j.contains("scale")) {
        Vec3 scale = obj->transform.LocalScale();
        LoadScale(j["scale"], scale, ctx, p + "/scale");
        obj->transform.SetLocalScale(scale);
    }
    if (j.contains("components")) {
        const Json& cs = j["components"];
        if (!cs.is_array()) ctx.Expected(p + "/components", "a list of components", cs);
        for (size_t i = 0; i < cs.size(); ++i) BuildComponent(*obj, cs[i], ctx, p + "/components/" + std::to_string(i));
    }
    if (j.contains("children")) {
        const Json& ch = j["children"];
        if (!ch.is_array()) ctx.Expected(p + "/children", "a list of objects", ch);
        for (size_t i = 0; i < ch.size(); ++i)
            BuildObject(scene, ch[i], obj, ctx, p + "/children/" + std::to_string(i), keepIds, depth + 1);
    }
    // Applied last so that children are built under it whatever its state.
    if (j.contains("active")) {
        bool active = true;
        FieldCodec<bool>::Load(j["active"], active, ctx, p + "/active");
        obj->SetActive(active);
    }
    return obj;
}

void ReadHeader(const Json& doc, SceneInfo& info, LoadContext& ctx) {
    for (auto& [k, v] : doc.items())
        if (k != "templates" && k != "objects" && k != "layers" && k != "physics" && k != "settings")
            ctx.Fail("/" + k, "unknown top-level key (expected templates, objects, layers, physics, settings)");
    if (doc.contains("layers")) {
        std::vector<std::string> layers;
        FieldCodec<std::vector<std::string>>::Load(doc["layers"], layers, ctx, "/layers");
        if (layers.empty() || layers[0] != "Default") ctx.Fail("/layers", "the first layer must be \"Default\"");
        if (layers.size() > 32) ctx.Fail("/layers", "at most 32 layers");
        for (size_t i = 0; i < layers.size(); ++i)
            for (size_t k = 0; k < i; ++k)
                if (layers[i] == layers[k]) ctx.Fail("/layers/" + std::to_string(i), "the layer \"" + layers[i] + "\" is listed twice");
        info.layers = layers;
    }
    if (doc.contains("physics")) {
        const Json& ph = doc["physics"];
        if (!ph.is_object()) ctx.Expected("/physics", "an object {\"ignore\": [[LAYER, LAYER], ...]}", ph);
        for (auto& [k, v] : ph.items())
            if (k != "ignore") ctx.Fail("/physics/" + k, "unknown key (expected ignore)");
        if (ph.contains("ignore")) {
            const Json& ig = ph["ignore"];
            if (!ig.is_array()) ctx.Expected("/physics/ignore", "a list of layer pairs", ig);
            for (size_t i = 0; i < ig.size(); ++i) {
                std::string p = "/physics/ignore/" + std::to_string(i);
                std::vector<std::string> pair;
                FieldCodec<std::vector<std::string>>::Load(ig[i], pair, ctx, p);
                if (pair.size() != 2) ctx.Expected(p, "two layer names", ig[i]);
                int a = info.LayerIndex(pair[0]), b = info.LayerIndex(pair[1]);
                if (a < 0) ctx.Fail(p + "/0", "no layer is named \"" + pair[0] + "\"");
                if (b < 0) ctx.Fail(p + "/1", "no layer is named \"" + pair[1] + "\"");
                info.ignoredLayerPairs.insert({std::min(a, b), std::max(a, b)});
            }
        }
    }
    if (doc.contains("settings")) {
        const Json& settings = doc["settings"];
        if (!settings.is_object()) ctx.Expected("/settings", "an object", settings);
        for (auto& [k, v] : settings.items())
            if (k != "materials" && k != "textures" && k != "navigation" && k != "physicsCellSize")
                ctx.Fail("/settings/" + k, "unknown setting (expected materials, textures, navigation, physicsCellSize)");
        if (settings.contains("physicsCellSize")) {
            float cell = 0;
            FieldCodec<float>::Load(settings["physicsCellSize"], cell, ctx, "/settings/physicsCellSize");
            if (!(cell >= 0.01f && cell <= 1000.0f))
                ctx.Expected("/settings/physicsCellSize", "a number from 0.01 to 1000", settings["physicsCellSize"]);
        }
        info.settings = settings;
    }
    if (doc.contains("templates")) {
        const Json& ts = doc["templates"];
        if (!ts.is_object()) ctx.Expected("/templates", "an object of named templates", ts);
        for (auto& [name, t] : ts.items()) {
            if (!t.is_object()) ctx.Expected("/templates/" + name, "an object", t);
            info.templates[name] = t;
        }
    }
}

}  // namespace

void AddSceneValidator(SceneValidator validator) { Validators().push_back(std::move(validator)); }
void AddComponentCheck(ComponentCheck check) { ComponentChecks().push_back(std::move(check)); }

void LoadSceneJson(Scene& scene, const Json& doc, const std::string& fileLabel, const LoadOptions& options) {
    if (scene.ObjectCount() != 0) throw LoadError(fileLabel + ": a scene is loaded only into an empty scene");
    try {
        scene.BeginBatch();
        SceneInfo& info = scene.Data<SceneInfo>();
        info.file = fileLabel;
        info.assetsDir = options.assetsDir;
        LoadContext ctx(scene, fileLabel);
        ctx.info = &info;
        ctx.assetsDir = options.assetsDir;
        if (!doc.is_object()) ctx.Expected("", "a scene {\"objects\": [...], \"templates\": {...}}", doc);
        ReadHeader(doc, info, ctx);
        if (!doc.contains("objects") || !doc["objects"].is_array())
            ctx.Fail("/objects", "expected the list of the scene's objects");
        const Json& objects = doc["objects"];
        std::vector<GameObject*> roots;
        for (size_t i = 0; i < objects.size(); ++i)
            roots.push_back(BuildObject(scene, objects[i], nullptr, ctx, "/objects/" + std::to_string(i), true));
        ctx.RunFixups();
        for (GameObject* root : roots) CheckComponents(*root, ctx);
        for (auto& [id, o] : ctx.Ids()) info.ids[id] = o;
        // Every template is built once and thrown away, so a fault in one shows now, not mid-game.
        for (auto& [name, t] : info.templates) {
            LoadContext tctx(scene, fileLabel);
            tctx.info = &info;
            tctx.assetsDir = options.assetsDir;
            tctx.SetOuterIds(&info.ids);
            GameObject* root = BuildObject(scene, t, nullptr, tctx, "/templates/" + name, false);
            tctx.RunFixups();
            CheckComponents(*root, tctx);
            scene.DestroyImmediate(root);
        }
        for (auto& v : Validators()) v(scene, ctx);
    } catch (const LoadError&) {
        scene.Clear();
        throw;
    } catch (const std::exception& e) {
        scene.Clear();
        throw LoadError(EscapeControlBytes(fileLabel + ": " + e.what()));
    }
    scene.EndBatch();
}

void LoadSceneFile(Scene& scene, const std::string& path, const LoadOptions& options) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw LoadError(EscapeControlBytes(path + ": is a folder, not a file"));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LoadError(EscapeControlBytes(path + ": cannot be read (no such file, or no permission)"));
    std::stringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    Json doc = ParseJsonText(text, path);
    LoadSceneJson(scene, doc, path, options);
}

GameObject* Instantiate(Scene& scene, const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent) {
    SceneInfo* info = scene.FindData<SceneInfo>();
    if (!info) return nullptr;
    auto it = info->templates.find(prefab.name);
    if (it == info->templates.end()) return nullptr;
    LoadContext ctx(scene, info->file);
    ctx.info = info;
    ctx.SetOuterIds(&info->ids);
    GameObject* root = nullptr;
    scene.BeginBatch();
    try {
        root = BuildObject(scene, it->second, nullptr, ctx, "/templates/" + prefab.name, false);
        ctx.RunFixups();
    } catch (const std::exception& e) {
        // Templates were all built once at load, so this is not expected; never throw mid-frame.
        Log::Debug("instantiate ", prefab.name, " failed: ", e.what());
        if (root) scene.DestroyImmediate(root);
        scene.EndBatch();
        return nullptr;
    }
    root->transform.SetLocalPosition(position);
    root->transform.SetLocalRotation(rotation);
    if (parent) root->SetParent(parent, true);
    scene.EndBatch();
    return root;
}

Vec3 TemplatePosition(Scene& scene, const Prefab& prefab) {
    SceneInfo* info = scene.FindData<SceneInfo>();
    if (!info) return {};
    auto it = info->templates.find(prefab.name);
    if (it == info->templates.end() || !it->second.contains("position")) return {};
    const Json& p = it->second["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

const Json* FindTemplateComponent(Scene& scene, const Prefab& prefab, const std::string& type) {
    SceneInfo* info = scene.FindData<SceneInfo>();
    if (!info) return nullptr;
    auto it = info->templates.find(prefab.name);
    if (it == info->templates.end() || !it->second.contains("components")) return nullptr;
    for (const Json& c : it->second["components"])
        if (c.is_object() && c.value("type", "") == type) return &c;
    return nullptr;
}

}  // namespace eng
