#pragma once
// How each kind of reflected field is read from the scene file and written to the state dump.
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

template <>
struct FieldCodec<MethodBinding> {
    static void Load(const Json& j, MethodBinding& v, LoadContext& ctx, const std::string& p);
    static Json Dump(const MethodBinding& v);
};

/// A picture name: "" (none), "@name" (drawn by the renderer) or an asset path checked like AssetRef.
void LoadPictureName(const Json& j, std::string& v, LoadContext& ctx, const std::string& p);
void LoadPictureName(const Json& j, std::vector<std::string>& v, LoadContext& ctx, const std::string& p);

/// Reads {"ref": "id"} (or null) and returns the id, empty for null.
std::string ReadRefId(const Json& j, LoadContext& ctx, const std::string& p, std::string* component);
Json DumpObjectRef(const GameObject* o);
/// The component of class `T` on `o`, checking the optional class name given in the file.
Component* FindComponentForRef(GameObject& o, const std::string& wantedClass,
                               bool (*isT)(Component*), const char* tName);

template <>
struct FieldCodec<Ref<GameObject>> {
    static void Load(const Json& j, Ref<GameObject>& v, LoadContext& ctx, const std::string& p) {
        std::string id = ReadRefId(j, ctx, p, nullptr);
        if (id.empty()) {
            v = nullptr;
            return;
        }
        Ref<GameObject>* slot = &v;
        LoadContext* c = &ctx;
        ctx.Defer([slot, id, c, p] {
            GameObject* o = c->FindId(id);
            if (!o) c->Fail(p, "refers to \"" + id + "\", which no object of the file has as its id");
            *slot = o;
        });
    }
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
    static void Load(const Json& j, Ref<T>& v, LoadContext& ctx, const std::string& p) {
        std::string wanted;
        std::string id = ReadRefId(j, ctx, p, &wanted);
        if (id.empty()) {
            v = nullptr;
            return;
        }
        Ref<T>* slot = &v;
        LoadContext* c = &ctx;
        ctx.Defer([slot, id, wanted, c, p] {
            GameObject* o = c->FindId(id);
            if (!o) c->Fail(p, "refers to \"" + id + "\", which no object of the file has as its id");
            Component* comp = FindComponentForRef(
                *o, wanted, [](Component* x) { return dynamic_cast<T*>(x) != nullptr; },
                ComponentClassName<T>::Name());
            if (!comp) c->Fail(p, "object \"" + id + "\" has no " + ComponentClassName<T>::Name());
            *slot = static_cast<T*>(comp);
        });
    }
    static Json Dump(const Ref<T>& v) {
        T* t = v.Get();
        return DumpObjectRef(t ? &t->gameObject() : nullptr);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static void Load(const Json& j, std::vector<T>& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_array()) ctx.Expected(p, "a list", j);
        // Sized first: deferred reference fix-ups point into the elements.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            FieldCodec<T>::Load(j[i], v[i], ctx, p + "/" + std::to_string(i));
    }
    static Json Dump(const std::vector<T>& v) {
        Json out = Json::array();
        for (auto& x : v) out.push_back(FieldCodec<T>::Dump(x));
        return out;
    }
};

}  // namespace eng
