#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// One reflected field: read from the scene file, written to the state dump.
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&, const std::string&)> load;
    std::function<Json(const Component&)> dump;
};

/// A method a control can call, with no argument or one integer.
struct MethodInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

/// Everything the engine knows of one component class, described once by its Reflect().
struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<bool(const Component*)> isInstance;

    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

template <class C>
class Reflector {
public:
    explicit Reflector(ClassInfo& info) : info_(info) {}

    template <class F>
    Reflector& Field(const char* name, F C::*member) {
        info_.fields.push_back(
            {name,
             [member](Component& c, const Json& j, LoadContext& ctx, const std::string& p) {
                 FieldCodec<F>::Load(j, static_cast<C&>(c).*member, ctx, p);
             },
             [member](const Component& c) { return FieldCodec<F>::Dump(static_cast<const C&>(c).*member); }});
        return *this;
    }
    /// A picture named by a text: "@name" for one the renderer draws, anything else an asset
    /// path, checked at load like an AssetRef.
    /// Also for a list of such texts.
    template <class F>
    Reflector& Picture(const char* name, F C::*member) {
        info_.fields.push_back(
            {name,
             [member](Component& c, const Json& j, LoadContext& ctx, const std::string& p) {
                 LoadPictureName(j, static_cast<C&>(c).*member, ctx, p);
             },
             [member](const Component& c) { return FieldCodec<F>::Dump(static_cast<const C&>(c).*member); }});
        return *this;
    }
    /// A reference field; the same as Field, named apart so descriptions read as the design says.
    template <class F>
    Reflector& Ref(const char* name, F C::*member) { return Field(name, member); }
    /// A value shown in the state dump but not read from the scene file (derived state).
    template <class G>
    Reflector& Computed(const char* name, G getter) {
        info_.fields.push_back({name,
                                [name](Component&, const Json&, LoadContext& ctx, const std::string& p) {
                                    ctx.Fail(p, std::string("\"") + name + "\" is computed and cannot be set");
                                },
                                [getter](const Component& c) { return Json(getter(static_cast<const C&>(c))); }});
        return *this;
    }
    Reflector& Method(const char* name, void (C::*m)()) {
        info_.methods.push_back({name, false, [m](Component& c, int) { (static_cast<C&>(c).*m)(); }});
        return *this;
    }
    Reflector& Method(const char* name, void (C::*m)(int)) {
        info_.methods.push_back({name, true, [m](Component& c, int a) { (static_cast<C&>(c).*m)(a); }});
        return *this;
    }

private:
    ClassInfo& info_;
};

/// Component classes by their scene-file name.
class Registry {
public:
    static Registry& Instance();

    /// Registers C (which has `static void Reflect(Reflector<C>&)`) under `name`; again is a no-op.
    template <class C>
    void Register(const char* name) {
        if (byName_.count(name)) return;
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->create = [] { return std::make_unique<C>(); };
        info->isInstance = [](const Component* c) { return dynamic_cast<const C*>(c) != nullptr; };
        Reflector<C> r(*info);
        C::Reflect(r);
        ComponentClassName<C>::Name() = info->name.c_str();
        byType_[std::type_index(typeid(C))] = info.get();
        byName_[name] = std::move(info);
    }
    const ClassInfo* Find(const std::string& name) const;
    const ClassInfo* Of(const Component& c) const;
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, std::unique_ptr<ClassInfo>> byName_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
};

}  // namespace eng
