#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// What a field is to the scene file and the state dump.
enum class FieldKind {
    Design,    ///< set by the scene file (or left at the class's default), dumped
    State,     ///< kept by the component as it runs, dumped; a scene file may not set it
    Computed,  ///< derived by a getter, dumped through the codec of its type
};

/// A field's value as a scene file gives it, decoded and checked once (StoredAs<S>).
struct StoredField {
    virtual ~StoredField() = default;
};
template <class S>
struct StoredAs final : StoredField {
    S value{};
};

/// The range a number field (or each number of a list or a vector) must keep, and its unit,
/// declared with the field; checked at load and printed by the scene file reference.
struct FieldLimits {
    bool hasMin = false, hasMax = false;
    bool minExclusive = false;  ///< "greater than" rather than "at least"
    bool maxExclusive = false;  ///< "less than" rather than "at most"
    double min = 0, max = 0;
    std::string unit;  ///< "s", "units/s", ...; empty for none

    bool Any() const { return hasMin || hasMax; }
    /// "at least 0", "greater than 0", "from 0 to 1", "greater than 0 and less than 180", or empty.
    std::string Text() const;
};

/// Refuses a number outside `limits` (the JSON path and the range in the message).
void CheckLimits(double v, const FieldLimits& limits, LoadContext& ctx, const std::string& p);

template <class S>
void CheckStoredLimits(const S& s, const FieldLimits& limits, LoadContext& ctx, const std::string& p) {
    if constexpr (std::is_same_v<S, int> || std::is_same_v<S, float>) {
        CheckLimits(static_cast<double>(s), limits, ctx, p);
    } else if constexpr (std::is_same_v<S, std::vector<int>> || std::is_same_v<S, std::vector<float>>) {
        for (size_t i = 0; i < s.size(); ++i) CheckLimits(static_cast<double>(s[i]), limits, ctx, p + "/" + std::to_string(i));
    } else if constexpr (std::is_same_v<S, Vec2>) {
        CheckLimits(s.x, limits, ctx, p + "/0");
        CheckLimits(s.y, limits, ctx, p + "/1");
    } else if constexpr (std::is_same_v<S, Vec3>) {
        CheckLimits(s.x, limits, ctx, p + "/0");
        CheckLimits(s.y, limits, ctx, p + "/1");
        CheckLimits(s.z, limits, ctx, p + "/2");
    }
}

/// What a field's value is, in words, for the scene file reference.
template <class F, class = void>
struct FieldTypeName {
    static std::string Get() { return "value"; }
};
template <> struct FieldTypeName<bool> { static std::string Get() { return "boolean"; } };
template <> struct FieldTypeName<int> { static std::string Get() { return "whole number"; } };
template <> struct FieldTypeName<float> { static std::string Get() { return "number"; } };
template <> struct FieldTypeName<std::string> { static std::string Get() { return "text"; } };
template <> struct FieldTypeName<Vec2> { static std::string Get() { return "[x, y]"; } };
template <> struct FieldTypeName<Vec3> { static std::string Get() { return "[x, y, z]"; } };
template <> struct FieldTypeName<Prefab> { static std::string Get() { return "template {\"template\": NAME}"; } };
template <> struct FieldTypeName<AssetRef> { static std::string Get() { return "asset path"; } };
template <> struct FieldTypeName<MethodBinding> { static std::string Get() { return "method binding"; } };
template <> struct FieldTypeName<Ref<GameObject>> { static std::string Get() { return "object reference {\"ref\": ID}"; } };
template <class T>
struct FieldTypeName<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static std::string Get() { return std::string("reference to a ") + ComponentClassName<T>::Name(); }
};
template <class E>
struct FieldTypeName<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Get() {
        std::string all;
        for (auto& [name, value] : EnumNames<E>::Names()) all += (all.empty() ? "" : ", ") + std::string("\"") + name + "\"";
        return "one of " + all;
    }
};
template <class T>
struct FieldTypeName<std::vector<T>> {
    static std::string Get() { return "list of " + FieldTypeName<T>::Get(); }
};

/// One reflected field: how it is decoded from the scene file, copied into a component,
/// written back to a file and written to the state dump.
struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Design;
    FieldLimits limits;
    std::string doc;  ///< the sentence that explains it
    std::function<std::string()> typeName;
    /// Design fields only.
    std::function<std::unique_ptr<StoredField>(const Json&, LoadContext&, const std::string&)> decode;
    std::function<void(Component&, const StoredField&, const BuildRefs&)> apply;
    /// Write into `out`, a null value: the decoded value as a scene file gives it, and the
    /// component's value as the state dump shows it.
    std::function<void(const StoredField&, Json& out)> save;
    std::function<void(const Component&, Json& out)> dump;
    /// The member's pointer type and a test for it, for typed lookups of designed values.
    std::type_index memberType = typeid(void);
    std::function<bool(const void*)> isMember;

    template <class C, class F>
    bool Is(F C::*member) const {
        return memberType == std::type_index(typeid(F C::*)) && isMember(&member);
    }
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
    /// A component of this class as it is made, outside any scene: its field defaults, and
    /// what it is an instance of, for checks of a description before anything is built.
    const Component& Prototype() const;
    const MethodInfo* FindMethod(const std::string& n) const;

private:
    mutable Component* prototype_ = nullptr;
};

template <class C>
class Reflector {
public:
    explicit Reflector(ClassInfo& info) : info_(info) {}

    /// A design field: read from the scene file, dumped.
    template <class F>
    Reflector& Field(const char* name, F C::*member) {
        return Add<F, FieldForm<F>>(name, member);
    }
    // Of the field described last: its limits, unit and explaining sentence.
    Reflector& Min(double v) {
        auto& l = Last().limits;
        l.hasMin = true;
        l.min = v;
        return *this;
    }
    Reflector& Max(double v) {
        auto& l = Last().limits;
        l.hasMax = true;
        l.max = v;
        return *this;
    }
    /// Greater than 0.
    Reflector& Positive() {
        Min(0);
        Last().limits.minExclusive = true;
        return *this;
    }
    /// Less than `v`.
    Reflector& Below(double v) {
        Max(v);
        Last().limits.maxExclusive = true;
        return *this;
    }
    // Assigned as strings: a pointer assigned to a string trips g++ 12's -Wrestrict at -O3.
    Reflector& Unit(const char* unit) {
        Last().limits.unit = std::string(unit);
        return *this;
    }
    Reflector& Doc(const char* sentence) {
        Last().doc = std::string(sentence);
        return *this;
    }
    /// A picture named by a text: "@name" for one the renderer draws, anything else an asset
    /// path, checked at load like an AssetRef.
    /// Also for a list of such texts.
    template <class F>
    Reflector& Picture(const char* name, F C::*member) {
        Add<F, PictureForm<F>>(name, member);
        Last().typeName = [] {
            return std::string(std::is_same_v<F, std::string> ? "picture" : "list of pictures") + " (\"@name\" or an asset path)";
        };
        return *this;
    }
    /// A reference field; the same as Field, named apart so descriptions read as the design says.
    template <class F>
    Reflector& Ref(const char* name, F C::*member) { return Field(name, member); }
    /// State the component keeps as it runs: dumped, refused when a scene file sets it.
    template <class F>
    Reflector& State(const char* name, F C::*member) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldKind::State;
        f.dump = [member](const Component& c, Json& out) { FieldForm<F>::Dump(static_cast<const C&>(c).*member, out); };
        f.typeName = [] { return FieldTypeName<F>::Get(); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    /// A value shown in the state dump but not read from the scene file (derived state).
    template <class G>
    Reflector& Computed(const char* name, G getter) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldKind::Computed;
        using V = std::decay_t<decltype(getter(std::declval<const C&>()))>;
        f.dump = [getter](const Component& c, Json& out) { FieldForm<V>::Dump(getter(static_cast<const C&>(c)), out); };
        f.typeName = [] { return FieldTypeName<V>::Get(); };
        info_.fields.push_back(std::move(f));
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
    // Pictures are texts checked as pictures; they copy and write back as texts.
    template <class F>
    struct PictureForm : FieldForm<F> {
        static void Decode(const Json& j, F& s, LoadContext& ctx, const std::string& p) { LoadPictureName(j, s, ctx, p); }
    };

    FieldInfo& Last() { return info_.fields.back(); }

    template <class F, class Form>
    Reflector& Add(const char* name, F C::*member) {
        using S = typename Form::Stored;
        FieldInfo f;
        f.name = name;
        ClassInfo* info = &info_;
        const size_t index = info_.fields.size();
        f.decode = [info, index](const Json& j, LoadContext& ctx, const std::string& p) {
            auto stored = std::make_unique<StoredAs<S>>();
            Form::Decode(j, stored->value, ctx, p);
            CheckStoredLimits(stored->value, info->fields[index].limits, ctx, p);
            return std::unique_ptr<StoredField>(std::move(stored));
        };
        f.typeName = [] { return FieldTypeName<F>::Get(); };
        f.apply = [member](Component& c, const StoredField& s, const BuildRefs& refs) {
            Form::Apply(static_cast<const StoredAs<S>&>(s).value, static_cast<C&>(c).*member, refs);
        };
        f.save = [](const StoredField& s, Json& out) { Form::Save(static_cast<const StoredAs<S>&>(s).value, out); };
        f.dump = [member](const Component& c, Json& out) { Form::Dump(static_cast<const C&>(c).*member, out); };
        f.memberType = typeid(F C::*);
        f.isMember = [member](const void* m) { return *static_cast<F C::* const*>(m) == member; };
        info_.fields.push_back(std::move(f));
        return *this;
    }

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
    template <class C>
    const ClassInfo* OfClass() const {
        auto it = byType_.find(std::type_index(typeid(C)));
        return it == byType_.end() ? nullptr : it->second;
    }
    std::vector<std::string> Names() const;

private:
    std::unordered_map<std::string, std::unique_ptr<ClassInfo>> byName_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
};

}  // namespace eng
