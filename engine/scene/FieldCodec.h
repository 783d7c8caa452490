#pragma once
// How each kind of reflected field is read from the scene file (decoded once into the scene
// description), copied into a component, written back to a scene file, and written to the
// state dump.
//
// A codec FieldCodec<F> has Load (JSON to its decoded form, checked) and Dump (state dump,
// written into a null value `out`). Its decoded form is F itself unless it declares `Stored`
// (references keep the id they name) and then also Apply (decoded form into a component's
// field). Save writes the decoded form back to a scene file; without one, Dump serves.
//
// JSON is only forward-declared here: codecs touch JSON values out of line (FieldCodec.cpp, or
// the source of the field's own type), since every component's Reflect instantiates these.
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

// The JSON work of the templates below, out of line so that a component class instantiating
// them compiles without the JSON library (only its forward declaration).
/// The number of items of a list; anything else is refused ("expected a list").
size_t LoadListSize(const Json& j, LoadContext& ctx, const std::string& p);
const Json& ListItem(const Json& list, size_t i);
/// Makes `out` an empty list.
void MakeList(Json& out);
/// Appends a null item to a list and returns it, to be written before the next append.
Json& AppendItem(Json& list);
/// The text a JSON value holds, or nullptr when it is not a text.
const std::string* TextOf(const Json& j);
void DumpText(const char* text, Json& out);
void DumpNull(Json& out);
/// For codecs of small records: refuses anything but an object with exactly these keys (all
/// required), naming the path; the member of a key; a member added to `out` (made an object).
void CheckRecordKeys(const Json& j, const std::vector<const char*>& keys, LoadContext& ctx, const std::string& p);
const Json& RecordMember(const Json& j, const char* key);
Json& AddRecordMember(Json& out, const char* key);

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
    static void Save(const Stored& s, Json& out) {
        if constexpr (requires { Codec::Save(s, out); }) Codec::Save(s, out);
        else Codec::Dump(s, out);
    }
    static void Dump(const F& v, Json& out) { Codec::Dump(v, out); }
};

template <>
struct FieldCodec<bool> {
    static void Load(const Json& j, bool& v, LoadContext& ctx, const std::string& p);
    static void Dump(const bool& v, Json& out);
};

template <>
struct FieldCodec<int> {
    static void Load(const Json& j, int& v, LoadContext& ctx, const std::string& p);
    static void Dump(const int& v, Json& out);
};

template <>
struct FieldCodec<float> {
    static void Load(const Json& j, float& v, LoadContext& ctx, const std::string& p);
    static void Dump(const float& v, Json& out);
    static void Save(const float& v, Json& out);
};

template <>
struct FieldCodec<std::string> {
    static void Load(const Json& j, std::string& v, LoadContext& ctx, const std::string& p);
    static void Dump(const std::string& v, Json& out);
};

// Vectors read each part with the float codec, so they refuse exactly what a float refuses.
template <>
struct FieldCodec<Vec2> {
    static void Load(const Json& j, Vec2& v, LoadContext& ctx, const std::string& p);
    static void Dump(const Vec2& v, Json& out);
    static void Save(const Vec2& v, Json& out);
};

template <>
struct FieldCodec<Vec3> {
    static void Load(const Json& j, Vec3& v, LoadContext& ctx, const std::string& p);
    static void Dump(const Vec3& v, Json& out);
    static void Save(const Vec3& v, Json& out);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Load(const Json& j, E& v, LoadContext& ctx, const std::string& p) {
        const std::string* text = TextOf(j);
        std::string all;
        for (auto& [name, value] : EnumNames<E>::Names()) {
            if (text && *text == name) {
                v = value;
                return;
            }
            all += (all.empty() ? "" : ", ") + std::string("\"") + name + "\"";
        }
        ctx.Expected(p, "one of " + all, j);
    }
    static void Dump(const E& v, Json& out) {
        for (auto& [name, value] : EnumNames<E>::Names())
            if (value == v) {
                DumpText(name, out);
                return;
            }
        DumpNull(out);
    }
};

template <>
struct FieldCodec<Prefab> {
    static void Load(const Json& j, Prefab& v, LoadContext& ctx, const std::string& p);
    static void Dump(const Prefab& v, Json& out);
};

template <>
struct FieldCodec<AssetRef> {
    static void Load(const Json& j, AssetRef& v, LoadContext& ctx, const std::string& p);
    static void Dump(const AssetRef& v, Json& out);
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
    static void Save(const StoredBinding& s, Json& out);
    static void Dump(const MethodBinding& v, Json& out);
};

/// A picture name: "" (none), "@name" (drawn by the renderer) or an asset path checked like AssetRef.
void LoadPictureName(const Json& j, std::string& v, LoadContext& ctx, const std::string& p);
void LoadPictureName(const Json& j, std::vector<std::string>& v, LoadContext& ctx, const std::string& p);

/// Reads {"ref": "id"} (or null) and returns the id, empty for null.
std::string ReadRefId(const Json& j, LoadContext& ctx, const std::string& p, std::string* component);
/// The object's path, or null.
void DumpObjectRef(const GameObject* o, Json& out);
/// {"ref": id} (with "component" when the file named one), or null.
void SaveRef(const RefTarget& t, Json& out);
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
    static void Save(const RefTarget& s, Json& out) { SaveRef(s, out); }
    static void Dump(const Ref<GameObject>& v, Json& out) { DumpObjectRef(v.Get(), out); }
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
    static void Save(const RefTarget& s, Json& out) { SaveRef(s, out); }
    static void Dump(const Ref<T>& v, Json& out) {
        T* t = v.Get();
        DumpObjectRef(t ? &t->gameObject() : nullptr, out);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    using Element = FieldForm<T>;
    using Stored = std::vector<typename Element::Stored>;
    static void Load(const Json& j, Stored& v, LoadContext& ctx, const std::string& p) {
        const size_t n = LoadListSize(j, ctx, p);
        // Sized first: deferred reference fix-ups point into the elements.
        v.clear();
        v.resize(n);
        for (size_t i = 0; i < n; ++i) Element::Decode(ListItem(j, i), v[i], ctx, p + "/" + std::to_string(i));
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
    static void Save(const Stored& s, Json& out) {
        MakeList(out);
        for (auto& x : s) Element::Save(x, AppendItem(out));
    }
    static void Dump(const std::vector<T>& v, Json& out) {
        MakeList(out);
        for (auto& x : v) FieldCodec<T>::Dump(x, AppendItem(out));
    }
};

}  // namespace eng
