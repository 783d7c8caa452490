/*
 * Turns a scene's JSON into a tree of described objects, components and decoded field values, lets
 * that tree be searched and edited, and writes it back as JSON text. DescribeScene reads the
 * header, merges what included files give, describes the scene's objects, and then describes each
 * template as a tree of its own; references are settled by running the context's fixups once a
 * tree is complete. An instance is expanded in place from its template's JSON, and its
 * InstanceDescription records where the template's parts end and the instance's own begin.
 * MarkEdited adds changed keys to that record, so WriteSceneText can write the instance as
 * overrides rather than as a full copy.
 */
#include "engine/scene/SceneDescription.h"

#include <climits>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/FileAccess.h"
#include "engine/scene/JsonText.h"

#include "engine/scene/FieldCodec.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/SceneInfo.h"
#include "engine/scene/SceneLoader.h"

namespace eng {

SceneDescription::SceneDescription() = default;

// Defaulted here, where the full JSON type is included, so that the members it destroys are
// complete types.
SceneDescription::~SceneDescription() = default;

// Only fields the file or an override gave have an entry, so nullptr means "not given", not "no
// such field". The pointer leads into `values` and goes stale when a value is appended.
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

// Classes are compared by the address of their ClassInfo, and the first match wins; a second
// component of the same class is not reached this way.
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

// Depth first, each object before its children, so of two equal ids the one earlier in hierarchy
// order is returned.
ObjectDescription* FindIn(std::vector<ObjectDescription>& objects, const std::string& id) {
    for (auto& o : objects) {
        if (o.id == id) return &o;
        if (ObjectDescription* found = FindIn(o.children, id)) return found;
    }
    return nullptr;
}

}  // namespace

ObjectDescription* SceneDescription::FindId(const std::string& id) {
    // Objects without an id hold an empty string, so searching for "" would return the first of
    // them.
    return id.empty() ? nullptr : FindIn(objects.roots, id);
}

namespace {

// The object numbered `index` in hierarchy order, as references inside a tree number them.
ObjectDescription* AtIndex(std::vector<ObjectDescription>& objects, int& index) {
    // `index` is a reference, so the countdown carries on through the nested calls. With roots A
    // (child B) and C and index 2, A lowers it to 1, B to 0, and C is the match.
    for (auto& o : objects) {
        if (index-- == 0) return &o;
        if (ObjectDescription* found = AtIndex(o.children, index)) return found;
        // A hit has already returned, so the index is below 0 here only if it started that way; no
        // object can match any more.
        if (index < 0) return nullptr;
    }
    return nullptr;
}

}  // namespace

ObjectDescription* SceneDescription::Find(const RefTarget& target) {
    if (!target.IsSet()) return nullptr;
    // An object number takes precedence; a negative one means the target is known by its id.
    // Numbers count through the scene's own roots, not through a template's tree.
    if (target.object < 0) return FindId(target.id);
    // A copy, because AtIndex counts its argument down.
    int index = target.object;
    return AtIndex(objects.roots, index);
}

namespace {

bool ChainTo(std::vector<ObjectDescription>& objects, const ObjectDescription* target,
             std::vector<ObjectDescription*>& chain) {
    // On success the chain holds the path from a root down to the target, both included; on
    // failure each push has been undone. The target is matched by address, so a copy of an object
    // is not found.
    for (auto& o : objects) {
        chain.push_back(&o);
        if (&o == target || ChainTo(o.children, target, chain)) return true;
        chain.pop_back();
    }
    return false;
}

}  // namespace

// Records that `key` of the target has changed, so that it is written. No value is stored:
// EditedValue reads the current one when the scene is written, so later changes to the same key
// need no new entry. Returns false when the target is not under the scene's roots or the key
// cannot be written.
bool SceneDescription::MarkEdited(ObjectDescription& target, const std::string& key) {
    std::vector<ObjectDescription*> chain;
    if (!ChainTo(objects.roots, &target, chain)) return false;
    // The instance whose written form holds the target: its template's parts are not written,
    // its own children are written as they stand.
    ObjectDescription* writer = nullptr;
    std::string path;
    // Walks from the root to the target, keeping the instance in charge of writing and the names
    // below it. For a target "Wheel" in an instance's template and the key "Light.range", the
    // result is "Wheel/Light.range"; the instance's own name is not part of it.
    for (size_t i = 0; i < chain.size(); ++i) {
        ObjectDescription* o = chain[i];
        if (writer && i > 0) {
            ObjectDescription* parent = chain[i - 1];
            // Children lie side by side in the parent's vector, so the difference of addresses is
            // the child's index.
            const size_t index = static_cast<size_t>(o - parent->children.data());
            // With firstOwnChild 2, children 0 and 1 come from the template and child 2 is the
            // instance's own. Only direct children of the writer can be its own, hence the test on
            // the parent.
            if (parent == writer && index >= writer->instance->firstOwnChild) {
                writer = nullptr;
            } else {
                path += o->name + "/";
            }
        }
        // While a writer is set, an instance nested in its template does not take over, since that
        // one is not written either. An own child that is itself an instance does, because the
        // writer was cleared just above.
        if (!writer && o->instance) {
            writer = o;
            path.clear();
        }
    }
    if (!writer) return true;  // written as it stands, with the keys it gives
    InstanceDescription& in = *writer->instance;
    // The instance's own object keys are written beside "instance", so a flag is enough and no
    // override is needed.
    if (writer == &target) {
        if (key == "name") in.name = true;
        else if (key == "tag") in.tag = true;
        else if (key == "layer") in.layer = true;
        else if (key == "active") in.active = true;
        else if (key == "position") in.position = true;
        else if (key == "rotation") in.rotation = true;
        else if (key == "scale") in.scale = true;
        if (key.find('.') == std::string::npos) return true;
        // A field of one of the instance's own components is written with it.
        const std::string cls = key.substr(0, key.find('.'));
        for (size_t k = 0; k < target.components.size(); ++k)
            if (target.components[k].cls->name == cls) {
                // WriteInstance writes the components from firstOwnComponent on in full, with
                // their current values. An earlier one belongs to the template, so its field needs
                // an override and falls through to the key list below.
                if (k >= in.firstOwnComponent) return true;
                break;
            }
    } else if (key == "name") {
        // Renaming a template's part is refused: names are the steps of override paths, and paths
        // through the new name would not match the template when the file is read again.
        return false;
    }
    const std::string full = path + key;
    // Each key is kept once, in the order of first edits.
    for (auto& k : in.editedKeys)
        if (k == full) return true;
    in.editedKeys.push_back(full);
    return true;
}

namespace {

// There is no "instance" here because DescribeObject hands any object with that key to
// DescribeInstance, which checks against the second list.
const char* const kObjectKeys[] = {"id",       "name",     "tag",   "layer",      "active",
                                   "position", "rotation", "scale", "components", "children"};
const char* const kInstanceKeys[] = {"instance", "id",    "name",      "tag",        "layer",   "active",
                                     "position", "rotation", "scale", "overrides", "components", "children"};

// Taking the array by reference lets the compiler deduce N, so a list can grow without a count to
// keep in step. `j` must already be known to be an object, as the callers ensure.
template <size_t N>
void CheckKeys(const Json& j, LoadContext& ctx, const std::string& p, const char* const (&keys)[N], const char* what) {
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (known) continue;
        std::string list;
        for (const char* key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
        ctx.Fail(p + "/" + k, std::string("unknown key of ") + what + " (expected " + list + ")");
    }
}

// Finds a field a scene may set. The result refers to the class's own FieldInfo, and its address
// is kept in each value, so the class must outlive the descriptions and its field list must not be
// moved.
const FieldInfo& DesignField(const ClassInfo& cls, const std::string& key, LoadContext& ctx, const std::string& p) {
    const FieldInfo* f = cls.FindField(key);
    // `f` is used below without another check, so this relies on Fail not returning. The same
    // holds for the other Fail and Expected calls here.
    if (!f) {
        std::string names;
        for (auto& fi : cls.fields) names += (names.empty() ? "" : ", ") + fi.name;
        ctx.Fail(p, "unknown field of " + cls.name + (names.empty() ? " (it has none)" : " (fields: " + names + ")"));
    }
    if (f->kind == FieldKind::Computed) ctx.Fail(p, "\"" + key + "\" is computed and cannot be set");
    if (f->kind == FieldKind::State)
        ctx.Fail(p, "\"" + key + "\" is state the component keeps as it runs; a scene file cannot set it");
    return *f;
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
        // DesignField runs before the value is decoded, so an unknown or unsettable key is
        // reported as that and not as a badly formed value. `stored` is null only until the next
        // statement.
        out.values.push_back({&DesignField(*cls, key, ctx, p + "/" + key), nullptr});
        out.values.back().stored = out.values.back().field->decode(value, ctx, p + "/" + key);
    }
}

// The range test below is written as "not all are 0 or more" rather than "one is below 0", so a
// NaN component is refused too.
void LoadScale(const Json& j, Vec3& scale, LoadContext& ctx, const std::string& p) {
    FieldCodec<Vec3>::Load(j, scale, ctx, p);
    // A negative scale turns faces and colliders inside out. Zero is allowed: it hides an
    // object, as a grow-in animation's start does.
    if (!(scale.x >= 0 && scale.y >= 0 && scale.z >= 0)) ctx.Expected(p, "three numbers of 0 or more", j);
}

// The keys of an object other than its id, components and children; false for any other key.
bool ReadObjectKey(ObjectDescription& obj, const std::string& key, const Json& v, LoadContext& ctx,
                   const SceneInfo& info, const std::string& p) {
    // Each branch sets its `given` flag once the value is read. WriteObject writes only flagged
    // keys, so defaults the file never spelled out stay out of it.
    if (key == "name") {
        FieldCodec<std::string>::Load(v, obj.name, ctx, p);
        obj.given.name = true;
    } else if (key == "tag") {
        FieldCodec<std::string>::Load(v, obj.tag, ctx, p);
        obj.given.tag = true;
    } else if (key == "layer") {
        FieldCodec<std::string>::Load(v, obj.layer, ctx, p);
        // Layers are resolved to an index at once, so ReadHeader must have filled `info` before
        // any object is read.
        obj.layerIndex = info.LayerIndex(obj.layer);
        if (obj.layerIndex < 0) ctx.Fail(p, "no layer is named \"" + obj.layer + "\" (see the file's \"layers\")");
        obj.given.layer = true;
    } else if (key == "position") {
        FieldCodec<Vec3>::Load(v, obj.position, ctx, p);
        obj.given.position = true;
    } else if (key == "rotation") {
        // The angles are kept beside the quaternion because they are what gets written back;
        // angles recovered from a quaternion could differ from those in the file.
        FieldCodec<Vec3>::Load(v, obj.euler, ctx, p);
        obj.rotation = Quat::Euler(obj.euler);
        obj.given.rotation = true;
    } else if (key == "scale") {
        LoadScale(v, obj.scale, ctx, p);
        obj.given.scale = true;
    } else if (key == "active") {
        FieldCodec<bool>::Load(v, obj.active, ctx, p);
        obj.given.active = true;
    } else {
        return false;
    }
    return true;
}

// DescribeInstance pairs this list by position with an array of flags, so the order of both must
// change together. It is also the list of object keys an override may set on a part.
const char* const kHeaderKeys[] = {"name", "tag", "layer", "position", "rotation", "scale", "active"};

// Declared ahead because this and DescribeInstance call each other. `count` is the next hierarchy
// number in the current tree, `instanceRoot` marks the root of a template's copy, and
// `extraChildren` is how many children will be added after the object's own.
void DescribeObject(ObjectDescription& obj, const Json& j, LoadContext& ctx, const SceneInfo& info,
                    const std::string& p, int& count, int depth, bool instanceRoot = false, size_t extraChildren = 0);

// "~" and "/" in a key, as a JSON path writes them.
std::string PathKey(const std::string& key) {
    std::string out;
    // A single pass over the characters, so the "~" of an inserted escape is not escaped again:
    // "Door/Light.range" becomes "Door~1Light.range", one step of a path rather than two.
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

// Looks among direct children only. Two children of the same name are an error, since a path by
// names could not tell which one is meant.
ObjectDescription& ChildNamed(ObjectDescription& parent, const std::string& name, LoadContext& ctx, const std::string& p) {
    ObjectDescription* found = nullptr;
    int matches = 0;
    std::string names;
    for (auto& c : parent.children) {
        names += (names.empty() ? "" : ", ") + c.name;
        // The counter moves only on a name that matches, so `found` stays at the first match while
        // `matches` counts them all for the message.
        if (c.name == name && matches++ == 0) found = &c;
    }
    if (matches > 1) ctx.Fail(p, std::to_string(matches) + " children of \"" + parent.name + "\" are named \"" + name + "\"");
    if (!found)
        ctx.Fail(p, "\"" + parent.name + "\" has no child named \"" + name + "\"" +
                        (names.empty() ? " (it has none)" : " (children: " + names + ")"));
    return *found;
}

// One override of an instance: "Child/Grandchild/Class.field" or "Child/key" (an object key of a
// part), replacing what the template gives.
void ApplyOverride(ObjectDescription& root, const std::string& key, const Json& value, LoadContext& ctx,
                   const SceneInfo& info, const std::string& p) {
    // Splits at each slash: "Body/Wheel/Collider.radius" gives "Body", "Wheel" and
    // "Collider.radius". The last piece is the key and the ones before it are child names; a key
    // without a slash leaves the target at the root.
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
        size_t slash = key.find('/', from);
        parts.push_back(key.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    ObjectDescription* target = &root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) target = &ChildNamed(*target, parts[i], ctx, p);
    const std::string& last = parts.back();
    // Only the last piece is split at a dot, so a part's name may contain dots but not slashes.
    const size_t dot = last.find('.');
    if (dot == std::string::npos) {
        bool header = false;
        for (const char* k : kHeaderKeys) header = header || last == k;
        if (!header)
            ctx.Fail(p, "an override names \"Class.field\" or an object key (name, tag, layer, active, position, "
                        "rotation, scale), after the path of the part: \"Child/Class.field\"");
        if (target == &root) ctx.Fail(p, "\"" + last + "\" of the instance itself is set beside \"instance\", not here");
        ReadObjectKey(*target, last, value, ctx, info, p);
        return;
    }
    const std::string className = last.substr(0, dot), fieldName = last.substr(dot + 1);
    const ClassInfo* cls = Registry::Instance().Find(className);
    if (!cls) ctx.Fail(p, "no component class is named \"" + className + "\"");
    ComponentDescription* comp = nullptr;
    int matches = 0;
    // The override must fit exactly one component: with none there is nothing to set, and with two
    // or more the class name does not say which.
    for (auto& c : target->components)
        if (c.cls == cls && matches++ == 0) comp = &c;
    if (!comp) ctx.Fail(p, "\"" + target->name + "\" has no " + className);
    if (matches > 1) ctx.Fail(p, "\"" + target->name + "\" has " + std::to_string(matches) + " " + className + " components");
    const FieldInfo& f = DesignField(*cls, fieldName, ctx, p);
    std::unique_ptr<StoredField> stored = f.decode(value, ctx, p);
    // The replaced value is handed to the context rather than destroyed by the assignment, because
    // the context took part in decoding it and its fixups have not run yet.
    if (ComponentDescription::Value* set = comp->Find(fieldName)) {
        ctx.Retire(std::shared_ptr<StoredField>(std::move(set->stored)));
        set->stored = std::move(stored);
    } else {
        // The template left this field unset, so the override adds a value; earlier pointers into
        // `values` may go stale here.
        comp->values.push_back({&f, std::move(stored)});
    }
}

// Only a size to reserve for: anything malformed counts as 0 here and is reported when the
// children themselves are read.
size_t ChildCount(const Json& j) {
    return j.is_object() && j.contains("children") && j["children"].is_array() ? j["children"].size() : 0;
}

// An instance: the template's copy described in the instance's own scope, then what the
// instance says itself on top of it.
void DescribeInstance(ObjectDescription& obj, const Json& j, LoadContext& ctx, const SceneInfo& info,
                      const std::string& p, int& count, int depth, bool instanceRoot, size_t extraChildren) {
    CheckKeys(j, ctx, p, kInstanceKeys, "an instance");
    auto inst = std::make_shared<InstanceDescription>();
    FieldCodec<std::string>::Load(j["instance"], inst->templateName, ctx, p + "/instance");
    const Json* templates = ctx.templatesJson;
    // The lookup below uses operator[] on a const object, which is undefined for a missing key, so
    // the name has to be checked first.
    if (!templates || !templates->contains(inst->templateName))
        ctx.Fail(p + "/instance", "no template is named \"" + inst->templateName + "\"");
    const Json& tj = (*templates)[inst->templateName];
    std::string sceneId;
    if (j.contains("id")) {
        FieldCodec<std::string>::Load(j["id"], inst->id, ctx, p + "/id");
        if (inst->id.empty()) ctx.Fail(p + "/id", "an id must not be empty");
        sceneId = ctx.SceneIdFor(inst->id);
        // `count` has not moved yet, so it is the number the copy's root takes below. The id is
        // added before EnterInstance because it belongs to the surrounding scope. If this instance
        // is itself a template's root, its scene id stays empty, as only the outer instance's id
        // is known outside.
        ctx.AddId(inst->id, instanceRoot ? std::string() : sceneId, {count, &obj}, p);
    }
    const size_t ownChildren = ChildCount(j);
    // From here to LeaveInstance ids are read in the instance's scope; this covers the children it
    // adds as well as the template's parts.
    ctx.EnterInstance(sceneId, inst->templateName, p);
    // The copy is described into `obj` itself and at the same depth, so an instance adds no level
    // of nesting. The extra count reserves room for later additions: a template of 2 children, an
    // inner instance adding 1 and an outer one adding 2 reserve 5 slots at once, and no later
    // resize moves a child.
    DescribeObject(obj, tj, ctx, info, ctx.TemplatePath(inst->templateName), count, depth, true,
                   extraChildren + ownChildren);
    // Describing the template left its own written id and path on the object; the instance's take
    // their place, even when it has no id.
    obj.id = instanceRoot ? std::string() : sceneId;
    obj.writtenId = inst->id;
    obj.path = p;
    // These flags say what the instance itself sets. The object's `given` flags cannot serve for
    // that, as they also hold what the template gave.
    bool* given[] = {&inst->name, &inst->tag, &inst->layer, &inst->position, &inst->rotation, &inst->scale, &inst->active};
    for (size_t k = 0; k < std::size(kHeaderKeys); ++k)
        if (j.contains(kHeaderKeys[k])) {
            ReadObjectKey(obj, kHeaderKeys[k], j[kHeaderKeys[k]], ctx, info, p + "/" + kHeaderKeys[k]);
            *given[k] = true;
        }
    // The border between the template's components and the instance's own. With 2 from the
    // template and 1 added, this is 2, the list grows to 3 and the added one sits at index 2.
    inst->firstOwnComponent = obj.components.size();
    if (j.contains("components")) {
        const Json& cs = j["components"];
        if (!cs.is_array()) ctx.Expected(p + "/components", "a list of components", cs);
        obj.components.resize(inst->firstOwnComponent + cs.size());
        for (size_t i = 0; i < cs.size(); ++i)
            DescribeComponent(obj.components[inst->firstOwnComponent + i], cs[i], ctx, p + "/components/" + std::to_string(i));
    }
    inst->firstOwnChild = obj.children.size();
    if (j.contains("children")) {
        const Json& ch = j["children"];
        if (!ch.is_array()) ctx.Expected(p + "/children", "a list of objects", ch);
        // Within the capacity reserved when the template's children were described: ids point at them.
        obj.children.resize(inst->firstOwnChild + ch.size());
        // These take the numbers after the template's parts, which agrees with their place at the
        // end of the child list and so with the order AtIndex counts in.
        for (size_t i = 0; i < ch.size(); ++i)
            DescribeObject(obj.children[inst->firstOwnChild + i], ch[i], ctx, info, p + "/children/" + std::to_string(i),
                           count, depth + 1);
    }
    // Applied last, so the paths can also reach children and components the instance adds, and an
    // override wins over what was read before it.
    if (j.contains("overrides")) {
        const Json& ov = j["overrides"];
        if (!ov.is_object()) ctx.Expected(p + "/overrides", "an object {\"Child/Class.field\": value, ...}", ov);
        for (auto& [key, value] : ov.items()) ApplyOverride(obj, key, value, ctx, info, p + "/overrides/" + PathKey(key));
        // The overrides are kept as written, so that WriteInstance can repeat the ones no edit has
        // touched.
        inst->overrides = std::make_shared<const Json>(ov);
    }
    ctx.LeaveInstance();
    // Set at the end because, when the template is itself an instance, describing the copy has set
    // this member to the inner one; writing needs the outer.
    obj.instance = std::move(inst);
}

void DescribeObject(ObjectDescription& obj, const Json& j, LoadContext& ctx, const SceneInfo& info,
                    const std::string& p, int& count, int depth, bool instanceRoot, size_t extraChildren) {
    if (!j.is_object()) ctx.Expected(p, "an object {\"name\": ..., ...}", j);
    if (depth > kMaxChildDepth)
        ctx.Fail(p, "objects nest deeper than " + std::to_string(kMaxChildDepth) + " levels through children");
    // An instance's objects are counted as its template's copy is described.
    if (j.contains("instance")) return DescribeInstance(obj, j, ctx, info, p, count, depth, instanceRoot, extraChildren);
    ctx.CountObject(p);
    CheckKeys(j, ctx, p, kObjectKeys, "an object");
    obj.path = p;
    // The number is taken before the children are described, so a parent comes before its children
    // and siblings follow in list order, exactly as AtIndex counts.
    const int index = count++;
    if (j.contains("id")) {
        FieldCodec<std::string>::Load(j["id"], obj.writtenId, ctx, p + "/id");
        if (obj.writtenId.empty()) ctx.Fail(p + "/id", "an id must not be empty");
        // The root of an instance's copy is known outside by the instance's id only.
        obj.id = instanceRoot ? std::string() : ctx.SceneIdFor(obj.writtenId);
        ctx.AddId(obj.writtenId, obj.id, {index, &obj}, p);
    }
    // The comparison goes through std::string because `!=` on two char pointers would compare
    // addresses. "active" is left for the end of the function.
    for (const char* key : kHeaderKeys)
        if (key != std::string("active") && j.contains(key)) ReadObjectKey(obj, key, j[key], ctx, info, p + "/" + key);
    if (j.contains("components")) {
        const Json& cs = j["components"];
        if (!cs.is_array()) ctx.Expected(p + "/components", "a list of components", cs);
        obj.components.resize(cs.size());
        for (size_t i = 0; i < cs.size(); ++i)
            DescribeComponent(obj.components[i], cs[i], ctx, p + "/components/" + std::to_string(i));
    }
    // An object with no children of its own still comes here when an instance will add some, since
    // the room for them has to be reserved now.
    if (j.contains("children") || extraChildren > 0) {
        static const Json none = Json::array();
        const Json& ch = j.contains("children") ? j["children"] : none;
        if (!ch.is_array()) ctx.Expected(p + "/children", "a list of objects", ch);
        // Sized first: ids and references point at the described children.
        obj.children.reserve(ch.size() + extraChildren);
        obj.children.resize(ch.size());
        for (size_t i = 0; i < ch.size(); ++i)
            DescribeObject(obj.children[i], ch[i], ctx, info, p + "/children/" + std::to_string(i), count, depth + 1);
    }
    if (j.contains("active")) ReadObjectKey(obj, "active", j["active"], ctx, info, p + "/active");
}

// Fills two targets: `info`, used while describing and after, and `d`, which keeps what the file
// said for writing it back. Layers come before physics because the pairs are looked up by layer
// name.
void ReadHeader(const Json& doc, SceneDescription& d, SceneInfo& info, LoadContext& ctx) {
    for (auto& [k, v] : doc.items())
        if (k != "templates" && k != "objects" && k != "layers" && k != "physics" && k != "settings" && k != "include")
            ctx.Fail("/" + k, "unknown top-level key (expected include, templates, objects, layers, physics, settings)");
    if (doc.contains("layers")) {
        std::vector<std::string> layers;
        FieldCodec<std::vector<std::string>>::Load(doc["layers"], layers, ctx, "/layers");
        if (layers.empty() || layers[0] != "Default") ctx.Fail("/layers", "the first layer must be \"Default\"");
        if (layers.size() > 32) ctx.Fail("/layers", "at most 32 layers");
        // Compares each name with those before it; with at most 32 layers that is no more than 496
        // comparisons, and the later of two equal names is the one reported.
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
                // The smaller index goes first, so ["Water", "Default"] and ["Default", "Water"]
                // give the same entry; a lookup must order its pair the same way. The description
                // keeps the names in the order written.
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
            // The negated form also refuses NaN. The number is only checked here; it stays in the
            // settings' JSON, which is stored whole below.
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
            // Enters the name with an empty tree. DescribeScene fills it later, once the names of
            // all templates are known, so templates can use each other in any order.
            d.templates[name];
        }
    }
}

std::string Folder(const std::string& file) {
    const size_t slash = file.rfind('/');
    // "levels/one.json" gives "levels", a bare "one.json" gives ".", and "/one.json" gives "/"
    // rather than an empty string.
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string Resolved(const std::string& path) {
    char buffer[PATH_MAX];
    // realpath follows links and needs the file to exist, so equal results mean the same path
    // however it was spelled. An empty string stands for failure.
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// What the included files give, gathered before anything is described.
struct Includes {
    std::string root;  ///< the including file's folder, resolved: includes stay inside it
    std::vector<std::string> chain;  ///< the files being read, outermost first, for circles
    std::vector<std::string> files;
    Json templates = Json::object();
    std::map<std::string, std::string> paths;  ///< template -> its JSON path, for messages
    Json materials = Json::object(), textures = Json::object();
};

// The files `doc` (the file `file`, met at JSON path `at`) includes, and theirs.
void ReadIncludes(const Json& doc, const std::string& file, const std::string& at, Includes& in, LoadContext& ctx) {
    if (!doc.contains("include")) return;
    const Json& list = doc["include"];
    if (!list.is_array()) ctx.Expected(at + "/include", "a list of scene files", list);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string p = at + "/include/" + std::to_string(i);
        if (!list[i].is_string()) ctx.Expected(p, "a scene file's path", list[i]);
        const std::string name = list[i].get<std::string>();
        // With slashes put around the name, ".." is found only as a whole step: "../x" and "a/.."
        // are refused, while "a..b/x" is allowed.
        if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos || ("/" + name + "/").find("/../") != std::string::npos)
            ctx.Fail(p, "an include is a path inside the scene's folder, without \"..\"");
        const std::string path = Folder(file) + "/" + name;
        const std::string real = Resolved(path);
        if (real.empty()) ctx.Fail(p, path + " cannot be read");
        // The check on the name cannot see links, so the resolved path is tested again. The slash
        // after the root matters: without it "/scenes-old/x" would count as inside "/scenes".
        if (real.compare(0, in.root.size() + 1, in.root + "/") != 0)
            ctx.Fail(p, path + " lies outside the scene's folder " + in.root + " (through a link)");
        // Only files still being read are in the chain, so a file included from two separate
        // places is not taken for a circle.
        for (const std::string& open : in.chain)
            if (open == real) {
                std::string loop;
                for (const std::string& f : in.chain) loop += f + " -> ";
                ctx.Fail(p, "scene files include each other: " + loop + real);
            }
        std::string text;
        // ReadRegularFile returns the reason it failed, and an empty string on success.
        if (std::string why = ReadRegularFile(real, kMaxSceneFileBytes, text); !why.empty()) ctx.Fail(p, path + " " + why);
        const Json included = ParseJsonText(text, path);
        if (!included.is_object()) ctx.Expected(p, "a scene file {\"templates\": {...}, ...}", included);
        in.chain.push_back(real);
        // Passing the resolved file makes its own includes relative to its folder, though they
        // must still lie inside the outermost scene's folder.
        ReadIncludes(included, real, p, in, ctx);
        in.chain.pop_back();
        in.files.push_back(real);
        // An included file contributes its templates, materials and textures; its objects, layers,
        // physics and other settings are not taken over.
        if (included.contains("templates") && included["templates"].is_object())
            for (auto& [t, body] : included["templates"].items()) {
                const std::string tp = p + "/templates/" + PathKey(t);
                // Templates have no order of precedence: a second one of the same name fails, and
                // the stored path tells where the first was.
                if (in.templates.contains(t)) ctx.Fail(tp, "the template \"" + t + "\" is given twice, also at " + in.paths[t]);
                if (!body.is_object()) ctx.Expected(tp, "an object", body);
                in.templates[t] = body;
                in.paths[t] = tp;
            }
        // The first file to name a material or texture gives it; the including file's own win.
        if (included.contains("settings") && included["settings"].is_object())
            for (const char* key : {"materials", "textures"}) {
                const Json& settings = included["settings"];
                if (!settings.contains(key) || !settings[key].is_object()) continue;
                Json& into = std::string(key) == "materials" ? in.materials : in.textures;
                for (auto& [k, v] : settings[key].items())
                    if (!into.contains(k)) into[k] = v;
            }
    }
}

}  // namespace

// Fills `info` along with the returned description. The header is read before any object, since
// objects look up their layers in `info`, and templates are gathered before any instance needs
// them.
std::unique_ptr<SceneDescription> DescribeScene(Scene& scene, SceneInfo& info, const Json& doc,
                                                const std::string& fileLabel) {
    auto d = std::make_unique<SceneDescription>();
    d->file = fileLabel;
    LoadContext ctx(scene, fileLabel);
    ctx.info = &info;
    ctx.assetsDir = info.assetsDir;
    if (!doc.is_object()) ctx.Expected("", "a scene {\"objects\": [...], \"templates\": {...}}", doc);
    ReadHeader(doc, *d, info, ctx);
    // Both live outside the branch below because the contexts keep pointers to them until the
    // function ends.
    Includes included;
    Json allTemplates;
    const Json* templatesJson = doc.contains("templates") ? &doc["templates"] : nullptr;
    if (doc.contains("include")) {
        included.root = Resolved(Folder(fileLabel));
        // The chain starts with the scene itself, so an included file that includes the scene back
        // is caught as a circle.
        included.chain.push_back(Resolved(fileLabel));
        ReadIncludes(doc, fileLabel, "", included, ctx);
        for (const Json& name : doc["include"]) d->includes.push_back(name.get<std::string>());
        d->includedFiles = included.files;
        allTemplates = included.templates;
        // Has to run while `d->templates` holds only the file's own names; otherwise each included
        // template would clash with itself.
        for (auto& [name, t] : allTemplates.items()) {
            if (d->templates.count(name))
                ctx.Fail("/templates/" + PathKey(name), "the template \"" + name + "\" is given twice, also at " + included.paths[name]);
            d->includedTemplates.insert(name);
        }
        // Also before the included names are entered on the next line: it looks each name up in
        // `doc`, where an included template need not exist.
        for (auto& [name, t] : d->templates) allTemplates[name] = doc["templates"][name];
        for (auto& [name, t] : included.templates.items()) d->templates[name];
        // Only `info` receives the included materials and textures, and a name the scene gives
        // itself is left alone. `d->settings` was copied earlier and stays as the file had it, so
        // writing the scene does not pull them in.
        for (const char* key : {"materials", "textures"})
            for (auto& [k, v] : (std::string(key) == "materials" ? included.materials : included.textures).items())
                if (!info.Settings().contains(key) || !info.Settings()[key].contains(k)) info.Settings()[key][k] = v;
        templatesJson = &allTemplates;
        ctx.templatePaths = &included.paths;
    }
    std::set<std::string> templateNames;
    for (auto& [name, t] : d->templates) templateNames.insert(name);
    ctx.templateNames = &templateNames;
    ctx.templatesJson = templatesJson;
    if (!doc.contains("objects") || !doc["objects"].is_array())
        ctx.Fail("/objects", "expected the list of the scene's objects");
    const Json& objects = doc["objects"];
    // One total shared by the scene's context and those of the templates, unlike `objectCount`,
    // which starts afresh in each tree.
    int objectsSoFar = 0;
    ctx.objectsSoFar = &objectsSoFar;
    // Sized once, before any root is described, because ids point at the elements.
    d->objects.roots.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        DescribeObject(d->objects.roots[i], objects[i], ctx, info, "/objects/" + std::to_string(i),
                       d->objects.objectCount, 1);
    // Runs when all objects have been described, so a reference may name an object further down
    // the file.
    ctx.RunFixups();
    // Templates may name the file's objects; they are numbered in their own tree.
    for (auto& [name, tree] : d->templates) {
        // A fresh context for each template keeps its ids apart from the scene's and from other
        // templates'. The scene's ids are passed in by address, so `ctx` has to outlive this one.
        LoadContext tctx(scene, fileLabel);
        tctx.info = &info;
        tctx.assetsDir = info.assetsDir;
        tctx.templateNames = &templateNames;
        tctx.templatesJson = templatesJson;
        tctx.templatePaths = ctx.templatePaths;
        tctx.SetOuterIds(&ctx.Ids());
        tctx.objectsSoFar = &objectsSoFar;
        tctx.EnterTemplate(name);
        tree.roots.resize(1);
        // Instances are expanded from the JSON and not from these trees. Describing each template
        // here reports errors even in one that no instance uses, and gives WriteSceneText its
        // content.
        DescribeObject(tree.roots[0], (*templatesJson)[name], tctx, info, tctx.TemplatePath(name), tree.objectCount, 1);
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

Ordered WriteComponent(const ComponentDescription& c) {
    // The ordered JSON type keeps keys as inserted, so "type" comes first. Values are matched to
    // fields by address, which works because DesignField handed out the class's own entries.
    // Fields nobody gave are left out.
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
    return cj;
}

Ordered WriteObject(const ObjectDescription& o);

// The value an edited key of an instance's part has now: the part found by names from the
// instance's root, as an override names it.
bool EditedValue(const ObjectDescription& root, const std::string& key, Ordered& out) {
    // Returns false when a step, component or value no longer exists; WriteInstance then adds
    // nothing for that key.
    const ObjectDescription* at = &root;
    size_t from = 0;
    // Takes one child name for each slash. For "Door/Light.range" the slash at 4 gives "Door",
    // `from` becomes 5, and the rest, "Light.range", is the key.
    for (size_t slash; (slash = key.find('/', from)) != std::string::npos; from = slash + 1) {
        const std::string name = key.substr(from, slash - from);
        const ObjectDescription* next = nullptr;
        for (auto& c : at->children)
            if (c.name == name) {
                next = &c;
                break;
            }
        if (!next) return false;
        at = next;
    }
    const std::string last = key.substr(from);
    const size_t dot = last.find('.');
    if (dot == std::string::npos) {
        if (last == "name") out = at->name;
        else if (last == "tag") out = at->tag;
        else if (last == "layer") out = at->layer;
        else if (last == "active") out = at->active;
        else if (last == "position") out = Ordered(Saved<Vec3>(at->position));
        else if (last == "rotation") out = Ordered(Saved<Vec3>(at->euler));
        else if (last == "scale") out = Ordered(Saved<Vec3>(at->scale));
        else return false;
        return true;
    }
    const std::string cls = last.substr(0, dot), field = last.substr(dot + 1);
    for (auto& c : at->components) {
        if (c.cls->name != cls) continue;
        const ComponentDescription::Value* v = c.Find(field);
        // The component may be there without a value for this field, in which case there is
        // nothing to write.
        if (!v) return false;
        Json saved;
        v->field->save(*v->stored, saved);
        out = Ordered(std::move(saved));
        return true;
    }
    return false;
}

// An instance as it was written: what it sets itself, its overrides and what it adds; the
// template's parts stay in the template.
Ordered WriteInstance(const ObjectDescription& o) {
    const InstanceDescription& in = *o.instance;
    Ordered j = Ordered::object();
    j["instance"] = in.templateName;
    // Tests the instance's flags and not the object's `given`, which would also copy what the
    // template set into the instance.
    if (in.name) j["name"] = o.name;
    if (!in.id.empty()) j["id"] = in.id;
    if (in.tag) j["tag"] = o.tag;
    if (in.layer) j["layer"] = o.layer;
    if (in.active) j["active"] = o.active;
    if (in.position) j["position"] = Saved<Vec3>(o.position);
    if (in.rotation) j["rotation"] = Saved<Vec3>(o.euler);
    if (in.scale) j["scale"] = Saved<Vec3>(o.scale);
    // Starts from the overrides as read and lays the edited keys over them, so an edit of a key
    // already there replaces its value and the rest stay as they were.
    Ordered overrides = in.overrides ? Ordered(*in.overrides) : Ordered::object();
    for (const std::string& key : in.editedKeys) {
        Ordered value;
        if (EditedValue(o, key, value)) overrides[key] = std::move(value);
    }
    if (!overrides.empty()) j["overrides"] = std::move(overrides);
    // Starts at the border recorded when the instance was described, so the template's components
    // are not repeated. Inserting or removing one before that border would make it wrong, and the
    // same holds for children.
    if (o.components.size() > in.firstOwnComponent) {
        Ordered comps = Ordered::array();
        for (size_t i = in.firstOwnComponent; i < o.components.size(); ++i) comps.push_back(WriteComponent(o.components[i]));
        j["components"] = std::move(comps);
    }
    if (o.children.size() > in.firstOwnChild) {
        Ordered children = Ordered::array();
        for (size_t i = in.firstOwnChild; i < o.children.size(); ++i) children.push_back(WriteObject(o.children[i]));
        j["children"] = std::move(children);
    }
    return j;
}

Ordered WriteObject(const ObjectDescription& o) {
    if (o.instance) return WriteInstance(o);
    Ordered j = Ordered::object();
    // Keys follow a fixed order here, whatever order the file had them in.
    if (o.given.name) j["name"] = o.name;
    if (!o.writtenId.empty()) j["id"] = o.writtenId;
    if (o.given.tag) j["tag"] = o.tag;
    if (o.given.layer) j["layer"] = o.layer;
    if (o.given.active) j["active"] = o.active;
    if (o.given.position) j["position"] = Saved<Vec3>(o.position);
    if (o.given.rotation) j["rotation"] = Saved<Vec3>(o.euler);
    if (o.given.scale) j["scale"] = Saved<Vec3>(o.scale);
    // Written even when empty, unlike the children below.
    Ordered comps = Ordered::array();
    for (auto& c : o.components) comps.push_back(WriteComponent(c));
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
        // On an array, push_back with two strings in braces appends them as one inner list; the
        // double braces below build an object with the single key "ignore".
        for (auto& [a, b] : d.ignoredLayers) ignore.push_back({a, b});
        doc["physics"] = {{"ignore", std::move(ignore)}};
    }
    if (d.settings) doc["settings"] = Ordered(*d.settings);
    if (!d.includes.empty()) doc["include"] = d.includes;
    Ordered templates = Ordered::object();
    // Templates from included files are skipped, as they stay in their own files and the "include"
    // list brings them back. The test on `roots` guards the access to the first one.
    for (auto& [name, tree] : d.templates)
        if (!tree.roots.empty() && !d.includedTemplates.count(name)) templates[name] = WriteObject(tree.roots[0]);
    doc["templates"] = std::move(templates);
    Ordered objects = Ordered::array();
    for (auto& o : d.objects.roots) objects.push_back(WriteObject(o));
    doc["objects"] = std::move(objects);
    // Indents by one space and leaves non-ASCII text unescaped. With the `replace` handler, bytes
    // that are not valid UTF-8 become the replacement character, where the default handler would
    // throw.
    return doc.dump(1, ' ', false, Ordered::error_handler_t::replace) + "\n";
}

}  // namespace eng
