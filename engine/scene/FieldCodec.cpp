#include "engine/scene/FieldCodec.h"

#include <sys/stat.h>

#include "engine/scene/Reflect.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

void FieldCodec<Prefab>::Load(const Json& j, Prefab& v, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_object() || j.size() != 1 || !j.contains("template") || !j["template"].is_string())
        ctx.Expected(p, "{\"template\": NAME}", j);
    v.name = j["template"].get<std::string>();
    if (ctx.info && !ctx.info->templates.count(v.name))
        ctx.Fail(p + "/template", "no template is named \"" + v.name + "\"");
}

bool IsSafeAssetPath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void FieldCodec<AssetRef>::Load(const Json& j, AssetRef& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Expected(p, "an asset path (text)", j);
    std::string path = j.get<std::string>();
    if (path.empty()) {
        v = {};
        return;
    }
    if (!IsSafeAssetPath(path))
        ctx.Fail(p, "the asset path \"" + path + "\" must stay inside the assets folder (relative, no \"..\")");
    if (!ctx.assetsDir.empty()) {
        struct stat st;
        if (stat((ctx.assetsDir + "/" + path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            ctx.Fail(p, "no asset file \"" + path + "\" in " + ctx.assetsDir);
    }
    v.path = path;
}

void LoadPictureName(const Json& j, std::string& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Expected(p, "a picture: an asset path or \"@name\"", j);
    std::string name = j.get<std::string>();
    if (!name.empty() && name[0] == '@') {
        if (name.size() == 1) ctx.Fail(p, "a generated picture needs a name after \"@\"");
        v = name;
        return;
    }
    AssetRef asset;
    FieldCodec<AssetRef>::Load(j, asset, ctx, p);
    v = asset.path;
}

void LoadPictureName(const Json& j, std::vector<std::string>& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_array()) ctx.Expected(p, "a list of pictures", j);
    v.assign(j.size(), {});
    for (size_t i = 0; i < j.size(); ++i) LoadPictureName(j[i], v[i], ctx, p + "/" + std::to_string(i));
}

std::string ReadRefId(const Json& j, LoadContext& ctx, const std::string& p, std::string* component) {
    if (j.is_null()) return {};
    bool ok = j.is_object() && j.contains("ref") && j["ref"].is_string();
    if (ok)
        for (auto& [k, val] : j.items())
            if (k != "ref" && !(component && k == "component" && val.is_string())) ok = false;
    if (!ok)
        ctx.Expected(p, component ? "{\"ref\": ID} or {\"ref\": ID, \"component\": CLASS} or null"
                                  : "{\"ref\": ID} or null",
                     j);
    if (component && j.contains("component")) {
        *component = j["component"].get<std::string>();
        if (!Registry::Instance().Find(*component))
            ctx.Fail(p + "/component", "no component class is named \"" + *component + "\"");
    }
    return j["ref"].get<std::string>();
}

Json DumpObjectRef(const GameObject* o) { return o ? Json(o->Path()) : Json(nullptr); }

Component* FindComponentForRef(GameObject& o, const std::string& wantedClass, bool (*isT)(Component*),
                               const char*) {
    const ClassInfo* wanted = wantedClass.empty() ? nullptr : Registry::Instance().Find(wantedClass);
    for (auto& c : o.Components()) {
        if (!isT(c.get())) continue;
        if (wanted && !wanted->isInstance(c.get())) continue;
        return c.get();
    }
    return nullptr;
}

void FieldCodec<MethodBinding>::Load(const Json& j, MethodBinding& v, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_object()) ctx.Expected(p, "{\"target\", \"component\", \"method\"[, \"argument\"]}", j);
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "component" && k != "method" && k != "argument")
            ctx.Fail(p + "/" + k, "unknown key of a method binding (expected target, component, method, argument)");
    for (const char* k : {"component", "method"})
        if (!j.contains(k) || !j[k].is_string()) ctx.Fail(p + "/" + k, "expected a text");
    if (!j.contains("target")) ctx.Fail(p + "/target", "expected {\"ref\": ID}");
    v.component = j["component"].get<std::string>();
    v.method = j["method"].get<std::string>();
    const ClassInfo* cls = Registry::Instance().Find(v.component);
    if (!cls) ctx.Fail(p + "/component", "no component class is named \"" + v.component + "\"");
    const MethodInfo* m = cls->FindMethod(v.method);
    if (!m) ctx.Fail(p + "/method", v.component + " has no bound method \"" + v.method + "\"");
    v.hasArgument = j.contains("argument");
    if (v.hasArgument) FieldCodec<int>::Load(j["argument"], v.argument, ctx, p + "/argument");
    if (m->takesInt != v.hasArgument)
        ctx.Fail(p, v.component + "." + v.method + (m->takesInt ? " needs an \"argument\"" : " takes no argument"));
    std::string id = ReadRefId(j["target"], ctx, p + "/target", nullptr);
    if (id.empty()) ctx.Fail(p + "/target", "expected {\"ref\": ID}");
    MethodBinding* slot = &v;
    LoadContext* c = &ctx;
    ctx.Defer([slot, id, c, p, cls] {
        GameObject* o = c->FindId(id);
        if (!o) c->Fail(p + "/target", "refers to \"" + id + "\", which no object of the file has as its id");
        bool has = false;
        for (auto& comp : o->Components()) has = has || cls->isInstance(comp.get());
        if (!has) c->Fail(p + "/target", "object \"" + id + "\" has no " + cls->name);
        slot->target = o;
    });
}

Json FieldCodec<MethodBinding>::Dump(const MethodBinding& v) {
    if (!v.IsSet()) return nullptr;
    Json j{{"target", DumpObjectRef(v.target.Get())}, {"component", v.component}, {"method", v.method}};
    if (v.hasArgument) j["argument"] = v.argument;
    return j;
}

bool MethodBinding::Invoke() const {
    GameObject* o = target.Get();
    if (!o) return false;
    const ClassInfo* cls = Registry::Instance().Find(component);
    if (!cls) return false;
    const MethodInfo* m = cls->FindMethod(method);
    if (!m) return false;
    for (auto& c : o->Components())
        if (cls->isInstance(c.get())) {
            m->call(*c, argument);
            return true;
        }
    return false;
}

}  // namespace eng
