/*
 * Turns scene file JSON into decoded fields, and fields back into JSON for a saved scene or a
 * state dump. Plain values are checked and decoded at once, while a reference keeps its id and
 * leaves a deferred step with the LoadContext that resolves the id later. That step writes through
 * a pointer into the decoded field, which must stay in place until then. When objects are built,
 * BuildRefs turns the stored indexes and ids into live objects. Code after a Fail or Expected call
 * relies on that call not returning.
 */
#include "engine/scene/FieldCodec.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"
#include "engine/scene/SceneDescription.h"
#include "engine/scene/SceneInfo.h"

namespace eng {

size_t LoadListSize(const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_array()) ctx.Expected(p, "a list", j);
    return j.size();
}

const Json& ListItem(const Json& list, size_t i) { return list[i]; }

void MakeList(Json& out) { out = Json::array(); }

Json& AppendItem(Json& list) {
    list.push_back(nullptr);
    return list.back();
}

const std::string* TextOf(const Json& j) { return j.is_string() ? j.get_ptr<const std::string*>() : nullptr; }

void DumpText(const char* text, Json& out) { out = text; }

void DumpNull(Json& out) { out = nullptr; }

void CheckRecordKeys(const Json& j, const std::vector<const char*>& keys, LoadContext& ctx, const std::string& p) {
    std::string list;
    for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
    if (!j.is_object()) ctx.Expected(p, "an object {" + list + "}", j);
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) ctx.Fail(p + "/" + k, "unknown key (expected " + list + ")");
    }
    for (const char* k : keys)
        if (!j.contains(k)) ctx.Fail(p, std::string("expected \"") + k + "\" (an object {" + list + "})");
}

// The const operator[] of the JSON library has no defined result for a missing key, so
// CheckRecordKeys has to accept the object first.
const Json& RecordMember(const Json& j, const char* key) { return j[key]; }

Json& AddRecordMember(Json& out, const char* key) {
    if (!out.is_object()) out = Json::object();
    return out[key];
}

void FieldCodec<bool>::Load(const Json& j, bool& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_boolean()) ctx.Expected(p, "true or false", j);
    v = j.get<bool>();
}

void FieldCodec<bool>::Dump(const bool& v, Json& out) { out = v; }

void FieldCodec<int>::Load(const Json& j, int& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_number_integer()) ctx.Expected(p, "a whole number", j);
    // Read at 64 bits so that 2147483648, one past the largest int, reaches the range check
    // instead of being narrowed first.
    auto x = j.get<int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) ctx.Expected(p, "a whole number within 32 bits", j);
    v = static_cast<int>(x);
}

void FieldCodec<int>::Dump(const int& v, Json& out) { out = v; }

void FieldCodec<float>::Load(const Json& j, float& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_number()) ctx.Expected(p, "a number", j);
    double d = j.get<double>();
    // The limit lies just under the largest float (about 3.4028e38), so the cast below cannot
    // overflow to infinity.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) ctx.Expected(p, "a finite number within the range of a float", j);
    v = static_cast<float>(d);
}

void FieldCodec<float>::Dump(const float& v, Json& out) {
    if (std::isfinite(v)) out = static_cast<double>(v);
    else out = nullptr;
}

void FieldCodec<float>::Save(const float& v, Json& out) { out = SaveFloat(v); }

void FieldCodec<std::string>::Load(const Json& j, std::string& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Expected(p, "a text", j);
    v = j.get<std::string>();
}

void FieldCodec<std::string>::Dump(const std::string& v, Json& out) { out = v; }

void FieldCodec<Vec2>::Load(const Json& j, Vec2& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_array() || j.size() != 2) ctx.Expected(p, "two numbers [x, y]", j);
    FieldCodec<float>::Load(j[0], v.x, ctx, p + "/0");
    FieldCodec<float>::Load(j[1], v.y, ctx, p + "/1");
}

void FieldCodec<Vec2>::Dump(const Vec2& v, Json& out) { out = Json::array({v.x, v.y}); }

void FieldCodec<Vec2>::Save(const Vec2& v, Json& out) { out = Json::array({SaveFloat(v.x), SaveFloat(v.y)}); }

void FieldCodec<Vec3>::Load(const Json& j, Vec3& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_array() || j.size() != 3) ctx.Expected(p, "three numbers [x, y, z]", j);
    FieldCodec<float>::Load(j[0], v.x, ctx, p + "/0");
    FieldCodec<float>::Load(j[1], v.y, ctx, p + "/1");
    FieldCodec<float>::Load(j[2], v.z, ctx, p + "/2");
}

void FieldCodec<Vec3>::Dump(const Vec3& v, Json& out) { out = Json::array({v.x, v.y, v.z}); }

void FieldCodec<Vec3>::Save(const Vec3& v, Json& out) {
    out = Json::array({SaveFloat(v.x), SaveFloat(v.y), SaveFloat(v.z)});
}

void FieldCodec<Prefab>::Dump(const Prefab& v, Json& out) {
    if (v.IsSet()) out = Json{{"template", v.name}};
    else out = nullptr;
}

void FieldCodec<AssetRef>::Dump(const AssetRef& v, Json& out) { out = v.path; }

void FieldCodec<Prefab>::Load(const Json& j, Prefab& v, LoadContext& ctx, const std::string& p) {
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_object() || j.size() != 1 || !j.contains("template") || !j["template"].is_string())
        ctx.Expected(p, "{\"template\": NAME}", j);
    v.name = j["template"].get<std::string>();
    // Without a set of template names there is nothing to compare with, and the name is accepted
    // as it is.
    if (ctx.templateNames && !ctx.templateNames->count(v.name))
        ctx.Fail(p + "/template", "no template is named \"" + v.name + "\"");
}

namespace {
PictureCheck g_pictureCheck = nullptr;
}

void SetPictureCheck(PictureCheck check) { g_pictureCheck = check; }

bool InsideFolder(const std::string& folder, const std::string& path) {
    // With a null buffer realpath allocates its result, which is freed below. It returns null for
    // a path that does not exist, so a missing file counts as not inside.
    char* root = realpath(folder.c_str(), nullptr);
    char* real = realpath((folder + "/" + path).c_str(), nullptr);
    bool inside = false;
    if (root && real) {
        std::string r(root), f(real);
        // The closing slash keeps out a neighbour with a longer name: /data/assets must not match
        // /data/assets2/a.png. It also means that the folder does not count as inside itself.
        if (r.back() != '/') r += '/';
        inside = f.compare(0, r.size(), r) == 0;
    }
    std::free(root);
    std::free(real);
    return inside;
}

bool IsSafeAssetPath(const std::string& path) {
    // An embedded NUL would end the path early once it is passed on through c_str(), and the name
    // checked would differ from the file looked up.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find(':') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The <= lets a trailing slash yield one last empty part: for "a/" start becomes 2, equal to
    // the size, and the path is refused. For "a/b" the parts are a and b, and start ends at 4.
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
    // An empty text means no asset. It has to leave here, since IsSafeAssetPath refuses an empty
    // path.
    if (path.empty()) {
        v = {};
        return;
    }
    if (!IsSafeAssetPath(path))
        ctx.Fail(p, "the asset path \"" + path + "\" must stay inside the assets folder (relative, no \"..\")");
    if (!ctx.assetsDir.empty()) {
        struct stat st;
        // stat follows links, so a link to a regular file passes here whatever it points to; its
        // real place is checked next.
        if (stat((ctx.assetsDir + "/" + path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            ctx.Fail(p, "no asset file \"" + path + "\" in " + ctx.assetsDir);
        // The name stays inside; a link on the way must not lead out either.
        if (!InsideFolder(ctx.assetsDir, path))
            ctx.Fail(p, "the asset \"" + path + "\" leads out of the assets folder " + ctx.assetsDir + " through a link");
    }
    v.path = path;
}

void LoadPictureName(const Json& j, std::string& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_string()) ctx.Expected(p, "a picture: an asset path or \"@name\"", j);
    std::string name = j.get<std::string>();
    // A generated picture has no file, so its name is stored, "@" included, without the asset
    // checks.
    if (!name.empty() && name[0] == '@') {
        if (name.size() == 1) ctx.Fail(p, "a generated picture needs a name after \"@\"");
        v = name;
        return;
    }
    AssetRef asset;
    FieldCodec<AssetRef>::Load(j, asset, ctx, p);
    if (asset.IsSet() && !ctx.assetsDir.empty() && g_pictureCheck)
        if (std::string why = g_pictureCheck(ctx.assetsDir + "/" + asset.path); !why.empty())
            ctx.Fail(p, "the picture \"" + asset.path + "\" " + why);
    v = asset.path;
}

void LoadPictureName(const Json& j, std::vector<std::string>& v, LoadContext& ctx, const std::string& p) {
    if (!j.is_array()) ctx.Expected(p, "a list of pictures", j);
    v.assign(j.size(), {});
    for (size_t i = 0; i < j.size(); ++i) LoadPictureName(j[i], v[i], ctx, p + "/" + std::to_string(i));
}

std::string ReadRefId(const Json& j, LoadContext& ctx, const std::string& p, std::string* component) {
    if (j.is_null()) return {};
    // A null `component` means that the caller takes object references only, and a "component" key
    // is then refused like an unknown one.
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

void DumpObjectRef(const GameObject* o, Json& out) {
    if (o) out = o->Path();
    else out = nullptr;
}

void SaveRef(const RefTarget& t, Json& out) {
    if (!t.IsSet()) {
        out = nullptr;
        return;
    }
    out = Json{{"ref", t.id}};
    if (!t.component.empty()) out["component"] = t.component;
}

Json SaveFloat(float v) {
    if (!std::isfinite(v)) return nullptr;
    // Whole values below 2^24 become JSON integers, so 90.0f is written as 90 and not 90.0.
    if (v == std::trunc(v) && std::fabs(v) < 16777216.0f) return static_cast<int64_t>(v);
    // The fewest significant digits that read back as the same float (at most 9).
    char text[32];
    // For 0.1f one digit is enough, as "0.1" reads back as the same float. Nine significant digits
    // suffice for any finite 32-bit float, so the text left by the loop matches.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    // Read as a double on purpose: the double nearest to "0.1" prints as 0.1, while 0.1f widened
    // would print as 0.10000000149011612.
    return std::strtod(text, nullptr);
}

namespace {

// The component of a described object a reference of class `isT` (and the file's named class,
// if any) resolves to: its index, or -1.
int DescribedComponent(const ObjectDescription& o, const ClassInfo* wanted, bool (*isT)(Component*)) {
    for (size_t i = 0; i < o.components.size(); ++i) {
        // The description holds classes rather than live components, so the class prototype is
        // tested instead. The const_cast is needed because `isT` takes a non-const pointer. The
        // first match in component order wins.
        Component& proto = const_cast<Component&>(o.components[i].cls->Prototype());
        if (!isT(&proto)) continue;
        if (wanted && !wanted->isInstance(&proto)) continue;
        return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void LoadRef(const Json& j, RefTarget& t, LoadContext& ctx, const std::string& p, bool (*isT)(Component*),
             const char* tName) {
    t = {};
    std::string wanted;
    t.id = ReadRefId(j, ctx, p, isT ? &wanted : nullptr);
    if (t.id.empty()) return;
    t.component = wanted;
    // The deferred step writes through this pointer, so `t` must neither move nor be destroyed
    // before it has run.
    RefTarget* slot = &t;
    LoadContext* c = &ctx;
    // Taken now, because the context may be in another scope by the time the deferred step runs.
    const int scope = ctx.CurrentScope();
    ctx.Defer([slot, c, p, isT, tName, scope] {
        bool outer = false;
        const DescribedObject* o = c->FindId(slot->id, &outer, scope);
        if (!o) c->Fail(p, "refers to \"" + slot->id + "\", which no object of the file has as its id");
        // An object found outside the build gets -1, the mark on which BuildRefs::Object looks it
        // up by id instead of by index.
        slot->object = outer ? -1 : o->index;
        if (!isT) return;
        const ClassInfo* wantedCls = slot->component.empty() ? nullptr : Registry::Instance().Find(slot->component);
        slot->componentIndex = DescribedComponent(*o->object, wantedCls, isT);
        if (slot->componentIndex < 0) c->Fail(p, "object \"" + slot->id + "\" has no " + tName);
    });
}

// An index of 0 or more picks from the objects of this build, and -1 falls back to the outer map
// by id. An unset reference, an index past the end or an id that the map lacks gives null.
GameObject* BuildRefs::Object(const RefTarget& t) const {
    if (!t.IsSet()) return nullptr;
    if (t.object >= 0) return objects && static_cast<size_t>(t.object) < objects->size() ? (*objects)[t.object] : nullptr;
    if (!outer) return nullptr;
    auto it = outer->find(t.id);
    return it == outer->end() ? nullptr : it->second.Get();
}

Component* BuildRefs::ComponentOf(const RefTarget& t, bool (*isT)(Component*)) const {
    GameObject* o = Object(t);
    if (!o) return nullptr;
    const auto& comps = o->Components();
    // Inside a build the component is where the description put it; a scene object met from a
    // template may have changed since, so it is searched.
    if (t.object >= 0 && t.componentIndex >= 0 && static_cast<size_t>(t.componentIndex) < comps.size())
        return comps[static_cast<size_t>(t.componentIndex)].get();
    return FindComponentForRef(*o, t.component, isT, "");
}

// Returns the first component in the object's order that passes `isT` and, when the named class is
// found, is an instance of that too; null if none does.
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

void FieldCodec<MethodBinding>::Load(const Json& j, StoredBinding& stored, LoadContext& ctx, const std::string& p) {
    // Cleared first, so null in the file leaves a default binding and nothing remains of an
    // earlier decode.
    stored = {};
    MethodBinding& v = stored.binding;
    if (j.is_null()) return;
    if (!j.is_object()) ctx.Expected(p, "{\"target\", \"component\", \"method\"[, \"argument\"]}", j);
    for (auto& [k, val] : j.items())
        if (k != "target" && k != "component" && k != "method" && k != "argument")
            ctx.Fail(p + "/" + k, "unknown key of a method binding (expected target, component, method, argument)");
    for (const char* k : {"component", "method"})
        if (!j.contains(k) || !j[k].is_string()) ctx.Fail(p + "/" + k, "expected a text");
    if (!j.contains("target")) ctx.Fail(p + "/target", "expected {\"ref\": ID}");
    v.component = j["component"].get<std::string>();
    v.method = j["method"].get<std::string>();
    // Class, method and argument depend only on the registry and are checked at once; whether the
    // target has the component must wait until ids can be resolved.
    const ClassInfo* cls = Registry::Instance().Find(v.component);
    if (!cls) ctx.Fail(p + "/component", "no component class is named \"" + v.component + "\"");
    const MethodInfo* m = cls->FindMethod(v.method);
    if (!m) ctx.Fail(p + "/method", v.component + " has no bound method \"" + v.method + "\"");
    v.hasArgument = j.contains("argument");
    if (v.hasArgument) FieldCodec<int>::Load(j["argument"], v.argument, ctx, p + "/argument");
    if (m->takesInt != v.hasArgument)
        ctx.Fail(p, v.component + "." + v.method + (m->takesInt ? " needs an \"argument\"" : " takes no argument"));
    // The binding names its class beside the target, so nullptr is passed and a "component" key
    // inside the target is refused.
    std::string id = ReadRefId(j["target"], ctx, p + "/target", nullptr);
    if (id.empty()) ctx.Fail(p + "/target", "expected {\"ref\": ID}");
    stored.target.id = id;
    StoredBinding* slot = &stored;
    LoadContext* c = &ctx;
    const int scope = ctx.CurrentScope();
    ctx.Defer([slot, id, c, p, cls, scope] {
        bool outer = false;
        const DescribedObject* o = c->FindId(id, &outer, scope);
        if (!o) c->Fail(p + "/target", "refers to \"" + id + "\", which no object of the file has as its id");
        // componentIndex stays -1: the binding keeps the class by name, and Invoke finds the
        // component on the live object.
        slot->target.object = outer ? -1 : o->index;
        bool has = false;
        for (auto& comp : o->object->components) has = has || cls->isInstance(&comp.cls->Prototype());
        if (!has) c->Fail(p + "/target", "object \"" + id + "\" has no " + cls->name);
    });
}

// The target is filled in from the objects of this build, so two copies of a template each bind to
// their own object.
void FieldCodec<MethodBinding>::Apply(const StoredBinding& s, MethodBinding& v, const BuildRefs& refs) {
    v = s.binding;
    v.target = refs.Object(s.target);
}

void FieldCodec<MethodBinding>::Save(const StoredBinding& s, Json& out) {
    const MethodBinding& v = s.binding;
    if (!v.IsSet()) {
        out = nullptr;
        return;
    }
    Json target;
    // Writes the id as the file gave it, where Dump writes the live object's path.
    SaveRef(s.target, target);
    out = Json{{"target", std::move(target)}, {"component", v.component}, {"method", v.method}};
    if (v.hasArgument) out["argument"] = v.argument;
}

void FieldCodec<MethodBinding>::Dump(const MethodBinding& v, Json& out) {
    if (!v.IsSet()) {
        out = nullptr;
        return;
    }
    Json target;
    DumpObjectRef(v.target.Get(), target);
    out = Json{{"target", std::move(target)}, {"component", v.component}, {"method", v.method}};
    if (v.hasArgument) out["argument"] = v.argument;
}

// Looks up class, method and component by name at each call, so components added or removed since
// the build are taken into account. Returns false without calling anything if the target or one of
// these is not found; with several matching components only the first is called.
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
