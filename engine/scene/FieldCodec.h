#pragma once
// How each kind of reflected field is read from the scene file (decoded once into the scene
// description), copied into a component, written back to a scene file, and written to the
// state dump.
//
// A codec FieldCodec<F> has Load (JSON to its decoded form, checked) and Dump (state dump).
// Its decoded form is F itself unless it declares `Stored` (references keep the id they name)
// and then also Apply (decoded form into a component's field). Save writes the decoded form
// back to a scene file; without one, Dump serves.
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/LoadContext.h"
#include "engine/scene/MethodBinding.h"
#include "engine/scene/Prefab.h"

namespace eng {

using Json = nlohmann::json;

/// Names of an enum's values in the scene file. Specialise with a static `Names()` returning
/// a vector of (name, value) pairs.
template <class E>
struct EnumNames;

template <class T, class = void>
struct FieldCodec;

/// A reference as the scene description keeps it: the id the file names and, resolved once at
/// load, where the object and the wanted component sit in the build the reference belongs to.
struct RefTarget {
    std::string id;         ///< empty: no object
    std::string component;  ///< the class the file names ("component"), or empty
    int object = -1;        ///< index of the object in its build (hierarchy order); -1: a scene object
    int componentIndex = -1;  ///< index of the component on that object, -1 for an object reference
    bool IsSet() const { return !id.empty(); }
};

/// The objects of one build from a description (a whole file, or one copy of a template) in
/// hierarchy order, and the scene's own objects by id, for references that leave the template.
struct BuildRefs {
    const std::vector<GameObject*>* objects = nullptr;
    const std::map<std::string, Ref<GameObject>>* outer = nullptr;

    GameObject* Object(const RefTarget& t) const;
    /// The component a reference resolves to; `isT` tells the field's class.
    Component* ComponentOf(const RefTarget& t, bool (*isT)(Component*)) const;
};

/// A float as the fewest digits that read back as the same float (integral values as whole
/// numbers), so a scene file written back keeps the numbers its author wrote.
Json SaveFloat(float v);

template <class C>
concept CodecKeepsOwnForm = requires { typename C::Stored; };

/// The decoded form of a field of type F and the steps between it, a component and a file.
template <class F>
struct FieldForm {
    using Codec = FieldCodec<F>;
    template <class C>
    struct StoredOf {
        using type = F;
    };
    template <CodecKeepsOwnForm C>
    struct StoredOf<C> {
        using type = typename C::Stored;
    };
    using Stored = typename StoredOf<Codec>::type;

    static void Decode(const Json& j, Stored& s, LoadContext& ctx, const std::string& p) { Codec::Load(j, s, ctx, p); }
    static void Apply(const Stored& s, F& v, const BuildRefs& refs) {
        if constexpr (CodecKeepsOwnForm<Codec>) Codec::Apply(s, v, refs);
        else v = s;
    }
    static Json Save(const Stored& s) {
        if constexpr (requires { Codec::Save(s); }) return Codec::Save(s);
        else return Codec::Dump(s);
    }
    static Json Dump(const F& v) { return Codec::Dump(v); }
};

template <>
struct FieldCodec<bool> {
    static void Load(const Json& j, bool& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_boolean()) ctx.Expected(p, "true or false", j);
        v = j.get<bool>();
    }
    static Json Dump(const bool& v) { return v; }
};

template <>
struct FieldCodec<int> {
    static void Load(const Json& j, int& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_number_integer()) ctx.Expected(p, "a whole number", j);
        auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) ctx.Expected(p, "a whole number within 32 bits", j);
        v = static_cast<int>(x);
    }
    static Json Dump(const int& v) { return v; }
};

template <>
struct FieldCodec<float> {
    static void Load(const Json& j, float& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_number()) ctx.Expected(p, "a number", j);
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 3.4e38) ctx.Expected(p, "a finite number within the range of a float", j);
        v = static_cast<float>(d);
    }
    static Json Dump(const float& v) { return std::isfinite(v) ? Json(static_cast<double>(v)) : Json(nullptr); }
    static Json Save(const float& v) { return SaveFloat(v); }
};

template <>
struct FieldCodec<std::string> {
    static void Load(const Json& j, std::string& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_string()) ctx.Expected(p, "a text", j);
        v = j.get<std::string>();
    }
    static Json Dump(const std::string& v) { return v; }
};

// Vectors read each part with the float codec, so they refuse exactly what a float refuses.
template <>
struct FieldCodec<Vec2> {
    static void Load(const Json& j, Vec2& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_array() || j.size() != 2) ctx.Expected(p, "two numbers [x, y]", j);
        FieldCodec<float>::Load(j[0], v.x, ctx, p + "/0");
        FieldCodec<float>::Load(j[1], v.y, ctx, p + "/1");
    }
    static Json Dump(const Vec2& v) { return Json::array({v.x, v.y}); }
    static Json Save(const Vec2& v) { return Json::array({SaveFloat(v.x), SaveFloat(v.y)}); }
};

template <>
struct FieldCodec<Vec3> {
    static void Load(const Json& j, Vec3& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_array() || j.size() != 3) ctx.Expected(p, "three numbers [x, y, z]", j);
        FieldCodec<float>::Load(j[0], v.x, ctx, p + "/0");
        FieldCodec<float>::Load(j[1], v.y, ctx, p + "/1");
        FieldCodec<float>::Load(j[2], v.z, ctx, p + "/2");
    }
    static Json Dump(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static Json Save(const Vec3& v) { return Json::array({SaveFloat(v.x), SaveFloat(v.y), SaveFloat(v.z)}); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Load(const Json& j, E& v, LoadContext& ctx, const std::string& p) {
        std::string all;
        for (auto& [name, value] : EnumNames<E>::Names()) {
            if (j.is_string() && j.get<std::string>() == name) {
                v = value;
                return;
            }
            all += (all.empty() ? "" : ", ") + std::string("\"") + name + "\"";
        }
        ctx.Expected(p, "one of " + all, j);
    }
    static Json Dump(const E& v) {
        for (auto& [name, value] : EnumNames<E>::Names())
            if (value == v) return name;
        return nullptr;
    }
};

template <>
struct FieldCodec<Prefab> {
    static void Load(const Json& j, Prefab& v, LoadContext& ctx, const std::string& p);
    static Json Dump(const Prefab& v) { return v.IsSet() ? Json{{"template", v.name}} : Json(nullptr); }
};

template <>
struct FieldCodec<AssetRef> {
    static void Load(const Json& j, AssetRef& v, LoadContext& ctx, const std::string& p);
    static Json Dump(const AssetRef& v) { return v.path; }
};

/// A method binding as the description keeps it: the binding with its target still an id.
struct StoredBinding {
    MethodBinding binding;
    RefTarget target;
};

template <>
struct FieldCodec<MethodBinding> {
    using Stored = StoredBinding;
    static void Load(const Json& j, StoredBinding& v, LoadContext& ctx, const std::string& p);
    static void Apply(const StoredBinding& s, MethodBinding& v, const BuildRefs& refs);
    static Json Save(const StoredBinding& s);
    static Json Dump(const MethodBinding& v);
};

/// A picture name: "" (none), "@name" (drawn by the renderer) or an asset path checked like AssetRef.
void LoadPictureName(const Json& j, std::string& v, LoadContext& ctx, const std::string& p);
void LoadPictureName(const Json& j, std::vector<std::string>& v, LoadContext& ctx, const std::string& p);

/// Reads {"ref": "id"} (or null) and returns the id, empty for null.
std::string ReadRefId(const Json& j, LoadContext& ctx, const std::string& p, std::string* component);
Json DumpObjectRef(const GameObject* o);
/// {"ref": id} (with "component" when the file named one), or null.
Json SaveRef(const RefTarget& t);
/// Decodes a reference; once the build's ids are known its target is resolved and checked
/// (`isT`: the component class the field holds, nullptr for an object reference).
void LoadRef(const Json& j, RefTarget& t, LoadContext& ctx, const std::string& p, bool (*isT)(Component*),
             const char* tName);
/// The component of class `T` on `o`, checking the optional class name given in the file.
Component* FindComponentForRef(GameObject& o, const std::string& wantedClass,
                               bool (*isT)(Component*), const char* tName);

template <>
struct FieldCodec<Ref<GameObject>> {
    using Stored = RefTarget;
    static void Load(const Json& j, RefTarget& v, LoadContext& ctx, const std::string& p) {
        LoadRef(j, v, ctx, p, nullptr, nullptr);
    }
    static void Apply(const RefTarget& s, Ref<GameObject>& v, const BuildRefs& refs) { v = refs.Object(s); }
    static Json Save(const RefTarget& s) { return SaveRef(s); }
    static Json Dump(const Ref<GameObject>& v) { return DumpObjectRef(v.Get()); }
};

/// Display name of a component class for messages; the registry fills it in.
template <class T>
struct ComponentClassName {
    static const char*& Name() {
        static const char* name = "component";
        return name;
    }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    using Stored = RefTarget;
    static bool IsT(Component* x) { return dynamic_cast<T*>(x) != nullptr; }
    static void Load(const Json& j, RefTarget& v, LoadContext& ctx, const std::string& p) {
        LoadRef(j, v, ctx, p, &IsT, ComponentClassName<T>::Name());
    }
    static void Apply(const RefTarget& s, Ref<T>& v, const BuildRefs& refs) {
        v = static_cast<T*>(refs.ComponentOf(s, &IsT));
    }
    static Json Save(const RefTarget& s) { return SaveRef(s); }
    static Json Dump(const Ref<T>& v) {
        T* t = v.Get();
        return DumpObjectRef(t ? &t->gameObject() : nullptr);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    using Element = FieldForm<T>;
    using Stored = std::vector<typename Element::Stored>;
    static void Load(const Json& j, Stored& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_array()) ctx.Expected(p, "a list", j);
        // Sized first: deferred reference fix-ups point into the elements.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) Element::Decode(j[i], v[i], ctx, p + "/" + std::to_string(i));
    }
    static void Apply(const Stored& s, std::vector<T>& v, const BuildRefs& refs) {
        if constexpr (std::is_same_v<typename Element::Stored, T>) {
            v = s;
        } else {
            v.clear();
            v.resize(s.size());
            for (size_t i = 0; i < s.size(); ++i) Element::Apply(s[i], v[i], refs);
        }
    }
    static Json Save(const Stored& s) {
        Json out = Json::array();
        for (auto& x : s) out.push_back(Element::Save(x));
        return out;
    }
    static Json Dump(const std::vector<T>& v) {
        Json out = Json::array();
        for (auto& x : v) out.push_back(FieldCodec<T>::Dump(x));
        return out;
    }
};

}  // namespace eng
