#include "engine/scene/SceneDescription.h"

#include <nlohmann/json.hpp>

#include "engine/scene/LoadContext.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

SceneDescription::SceneDescription() = default;

SceneDescription::~SceneDescription() = default;

const ComponentDescription::Value* ComponentDescription::Find(const std::string& field) const {
    for (auto& v : values)
        if (v.field->name == field) return &v;
    return nullptr;
}

ComponentDescription::Value* ComponentDescription::Find(const std::string& field) {
    for (auto& v : values)
        if (v.field->name == field) return &v;
    return nullptr;
}

const ComponentDescription* ObjectDescription::FindComponent(const ClassInfo* c) const {
    for (auto& comp : components)
        if (comp.cls == c) return &comp;
    return nullptr;
}

ComponentDescription* ObjectDescription::FindComponent(const ClassInfo* c) {
    for (auto& comp : components)
        if (comp.cls == c) return &comp;
    return nullptr;
}

namespace {

ObjectDescription* FindIn(std::vector<ObjectDescription>& objects, const std::string& id) {
    for (auto& o : objects) {
        if (o.id == id) return &o;
        if (ObjectDescription* found = FindIn(o.children, id)) return found;
    }
    return nullptr;
}

}  // namespace

ObjectDescription* SceneDescription::FindId(const std::string& id) {
    return id.empty() ? nullptr : FindIn(objects.roots, id);
}

namespace {

const char* const kObjectKeys[] = {"id",       "name",     "tag",   "layer",      "active",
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

void DescribeComponent(ComponentDescription& out, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_object()) ctx.Expected(p, "a component {\"type\": CLASS, ...}", j);
    if (!j.contains("type") || !j["type"].is_string()) ctx.Fail(p + "/type", "expected the component's class name");
    std::string type = j["type"].get<std::string>();
    const ClassInfo* cls = Registry::Instance().Find(type);
    if (!cls) ctx.Fail(p + "/type", "no component class is named \"" + type + "\"");
    out.cls = cls;
    out.path = p;
    out.values.reserve(j.size());
    for (auto& [key, value] : j.items()) {
        if (key == "type") continue;
        const FieldInfo* f = cls->FindField(key);
        if (!f) {
            std::string names;
            for (auto& fi : cls->fields) names += (names.empty() ? "" : ", ") + fi.name;
            ctx.Fail(p + "/" + key, "unknown field of " + type + (names.empty() ? " (it has none)" : " (fields: " + names + ")"));
        }
        if (f->kind == FieldKind::Computed) ctx.Fail(p + "/" + key, "\"" + key + "\" is computed and cannot be set");
        if (f->kind == FieldKind::State)
            ctx.Fail(p + "/" + key, "\"" + key + "\" is state the component keeps as it runs; a scene file cannot set it");
        out.values.push_back({f, f->decode(value, ctx, p + "/" + key)});
    }
}

void LoadScale(const Json& j, Vec3& scale, LoadContext& ctx, const std::string& p) {
    FieldCodec<Vec3>::Load(j, scale, ctx, p);
    // A negative scale turns faces and colliders inside out. Zero is allowed: it hides an
    // object, as a grow-in animation's start does.
    if (!(scale.x >= 0 && scale.y >= 0 && scale.z >= 0)) ctx.Expected(p, "three numbers of 0 or more", j);
}

void DescribeObject(ObjectDescription& obj, const Json& j, LoadContext& ctx, const SceneInfo& info,
                    const std::string& p, int& count, int depth) {
    if (!j.is_object()) ctx.Expected(p, "an object {\"name\": ..., ...}", j);
    if (depth > kMaxChildDepth)
        ctx.Fail(p, "objects nest deeper than " + std::to_string(kMaxChildDepth) + " levels through children");
    ctx.CountObject(p);
    CheckKeys(j, ctx, p);
    obj.path = p;
    const int index = count++;
    if (j.contains("name")) {
        FieldCodec<std::string>::Load(j["name"], obj.name, ctx, p + "/name");
        obj.given.name = true;
    }
    if (j.contains("id")) {
        FieldCodec<std::string>::Load(j["id"], obj.id, ctx, p + "/id");
        if (obj.id.empty()) ctx.Fail(p + "/id", "an id must not be empty");
        ctx.AddId(obj.id, {index, &obj}, p);
    }
    if (j.contains("tag")) {
        FieldCodec<std::string>::Load(j["tag"], obj.tag, ctx, p + "/tag");
        obj.given.tag = true;
    }
    if (j.contains("layer")) {
        FieldCodec<std::string>::Load(j["layer"], obj.layer, ctx, p + "/layer");
        obj.layerIndex = info.LayerIndex(obj.layer);
        if (obj.layerIndex < 0) ctx.Fail(p + "/layer", "no layer is named \"" + obj.layer + "\" (see the file's \"layers\")");
        obj.given.layer = true;
    }
    if (j.contains("position")) {
        FieldCodec<Vec3>::Load(j["position"], obj.position, ctx, p + "/position");
        obj.given.position = true;
    }
    if (j.contains("rotation")) {
        FieldCodec<Vec3>::Load(j["rotation"], obj.euler, ctx, p + "/rotation");
        obj.rotation = Quat::Euler(obj.euler);
        obj.given.rotation = true;
    }
    if (j.contains("scale")) {
        LoadScale(j["scale"], obj.scale, ctx, p + "/scale");
        obj.given.scale = true;
    }
    if (j.contains("components")) {
        const Json& cs = j["components"];
        if (!cs.is_array()) ctx.Expected(p + "/components", "a list of components", cs);
        obj.components.resize(cs.size());
        for (size_t i = 0; i < cs.size(); ++i)
            DescribeComponent(obj.components[i], cs[i], ctx, p + "/components/" + std::to_string(i));
    }
    if (j.contains("children")) {
        const Json& ch = j["children"];
        if (!ch.is_array()) ctx.Expected(p + "/children", "a list of objects", ch);
        // Sized first: ids and references point at the described children.
        obj.children.resize(ch.size());
        for (size_t i = 0; i < ch.size(); ++i)
            DescribeObject(obj.children[i], ch[i], ctx, info, p + "/children/" + std::to_string(i), count, depth + 1);
    }
    if (j.contains("active")) {
        FieldCodec<bool>::Load(j["active"], obj.active, ctx, p + "/active");
        obj.given.active = true;
    }
}

void ReadHeader(const Json& doc, SceneDescription& d, SceneInfo& info, LoadContext& ctx) {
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
        d.layers = layers;
        d.layersGiven = true;
    }
    if (doc.contains("physics")) {
        const Json& ph = doc["physics"];
        if (!ph.is_object()) ctx.Expected("/physics", "an object {\"ignore\": [[LAYER, LAYER], ...]}", ph);
        d.physicsGiven = true;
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
                d.ignoredLayers.emplace_back(pair[0], pair[1]);
            }
        }
    }
    if (doc.contains("settings")) {
        const Json& settings = doc["settings"];
        if (!settings.is_object()) ctx.Expected("/settings", "an object", settings);
        for (auto& [k, v] : settings.items())
            if (k != "materials" && k != "textures" && k != "navigation" && k != "physicsCellSize" && k != "hud")
                ctx.Fail("/settings/" + k, "unknown setting (expected materials, textures, navigation, physicsCellSize, hud)");
        if (settings.contains("physicsCellSize")) {
            float cell = 0;
            FieldCodec<float>::Load(settings["physicsCellSize"], cell, ctx, "/settings/physicsCellSize");
            if (!(cell >= 0.01f && cell <= 1000.0f))
                ctx.Expected("/settings/physicsCellSize", "a number from 0.01 to 1000", settings["physicsCellSize"]);
        }
        info.Settings() = settings;
        d.settings = std::make_unique<Json>(settings);
    }
    if (doc.contains("templates")) {
        const Json& ts = doc["templates"];
        if (!ts.is_object()) ctx.Expected("/templates", "an object of named templates", ts);
        for (auto& [name, t] : ts.items()) {
            if (!t.is_object()) ctx.Expected("/templates/" + name, "an object", t);
            d.templates[name];
        }
    }
}

}  // namespace

std::unique_ptr<SceneDescription> DescribeScene(Scene& scene, SceneInfo& info, const Json& doc,
                                                const std::string& fileLabel) {
    auto d = std::make_unique<SceneDescription>();
    d->file = fileLabel;
    LoadContext ctx(scene, fileLabel);
    ctx.info = &info;
    ctx.assetsDir = info.assetsDir;
    if (!doc.is_object()) ctx.Expected("", "a scene {\"objects\": [...], \"templates\": {...}}", doc);
    ReadHeader(doc, *d, info, ctx);
    std::set<std::string> templateNames;
    for (auto& [name, t] : d->templates) templateNames.insert(name);
    ctx.templateNames = &templateNames;
    if (!doc.contains("objects") || !doc["objects"].is_array())
        ctx.Fail("/objects", "expected the list of the scene's objects");
    const Json& objects = doc["objects"];
    int objectsSoFar = 0;
    ctx.objectsSoFar = &objectsSoFar;
    d->objects.roots.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        DescribeObject(d->objects.roots[i], objects[i], ctx, info, "/objects/" + std::to_string(i),
                       d->objects.objectCount, 1);
    ctx.RunFixups();
    // Templates may name the file's objects; they are numbered in their own tree.
    for (auto& [name, tree] : d->templates) {
        LoadContext tctx(scene, fileLabel);
        tctx.info = &info;
        tctx.assetsDir = info.assetsDir;
        tctx.templateNames = &templateNames;
        tctx.SetOuterIds(&ctx.Ids());
        tctx.objectsSoFar = &objectsSoFar;
        tree.roots.resize(1);
        DescribeObject(tree.roots[0], doc["templates"][name], tctx, info, "/templates/" + name, tree.objectCount, 1);
        tctx.RunFixups();
    }
    return d;
}

namespace {

using Ordered = nlohmann::ordered_json;

template <class F>
Json Saved(const F& v) {
    Json out;
    FieldForm<F>::Save(v, out);
    return out;
}

Ordered WriteObject(const ObjectDescription& o) {
    Ordered j = Ordered::object();
    if (o.given.name) j["name"] = o.name;
    if (!o.id.empty()) j["id"] = o.id;
    if (o.given.tag) j["tag"] = o.tag;
    if (o.given.layer) j["layer"] = o.layer;
    if (o.given.active) j["active"] = o.active;
    if (o.given.position) j["position"] = Saved<Vec3>(o.position);
    if (o.given.rotation) j["rotation"] = Saved<Vec3>(o.euler);
    if (o.given.scale) j["scale"] = Saved<Vec3>(o.scale);
    Ordered comps = Ordered::array();
    for (auto& c : o.components) {
        Ordered cj = Ordered::object();
        cj["type"] = c.cls->name;
        // In the class's own order, whatever order the file (or an edit) gave them.
        for (auto& f : c.cls->fields)
            for (auto& v : c.values)
                if (v.field == &f) {
                    Json saved;
                    f.save(*v.stored, saved);
                    cj[f.name] = Ordered(std::move(saved));
                }
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    if (!o.children.empty()) {
        Ordered children = Ordered::array();
        for (auto& c : o.children) children.push_back(WriteObject(c));
        j["children"] = std::move(children);
    }
    return j;
}

}  // namespace

std::string WriteSceneText(const SceneDescription& d) {
    Ordered doc = Ordered::object();
    if (d.layersGiven) doc["layers"] = d.layers;
    if (d.physicsGiven) {
        Ordered ignore = Ordered::array();
        for (auto& [a, b] : d.ignoredLayers) ignore.push_back({a, b});
        doc["physics"] = {{"ignore", std::move(ignore)}};
    }
    if (d.settings) doc["settings"] = Ordered(*d.settings);
    Ordered templates = Ordered::object();
    for (auto& [name, tree] : d.templates)
        if (!tree.roots.empty()) templates[name] = WriteObject(tree.roots[0]);
    doc["templates"] = std::move(templates);
    Ordered objects = Ordered::array();
    for (auto& o : d.objects.roots) objects.push_back(WriteObject(o));
    doc["objects"] = std::move(objects);
    return doc.dump(1, ' ', false, Ordered::error_handler_t::replace) + "\n";
}

}  // namespace eng
