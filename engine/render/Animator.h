#pragma once
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// Boolean parameters of a scene file, as {"Walk": false, "Carry": true}.
template <>
struct FieldCodec<std::map<std::string, bool>> {
    static void Load(const Json& j, std::map<std::string, bool>& v, LoadContext& ctx, const std::string& p) {
        if (!j.is_object()) ctx.Expected(p, "an object of named flags {\"Walk\": false}", j);
        v.clear();
        for (auto& [name, value] : j.items()) FieldCodec<bool>::Load(value, v[name], ctx, p + "/" + name);
    }
    static Json Dump(const std::map<std::string, bool>& v) {
        Json out = Json::object();
        for (auto& [name, value] : v) out[name] = value;
        return out;
    }
};

/// Named flags that pick a character's pose (walking, carrying, ...). The window build shows a
/// pose or colour per flag; there are no states or blending here.
class Animator : public Component {
public:
    std::map<std::string, bool> parameters;
    /// Pose shown when no flag is set.
    std::string defaultState;

    static void Reflect(Reflector<Animator>& r);

    /// Sets a flag, adding it when it is not declared yet.
    void SetBool(const std::string& name, bool value) { parameters[name] = value; }
    /// False for a flag never set nor declared.
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return parameters.count(name) != 0; }
};

}  // namespace eng
