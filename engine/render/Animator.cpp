/*
 * Turns a character's named flags into a bit set of motions, and reads and writes the two maps
 * behind it as JSON objects. `parameters` holds the flag values and `motions` says which flag
 * drives which motion. ActiveMotions joins the two afresh on each call, so a SetBool shows in the
 * next call without any update step.
 */
#include "engine/render/Animator.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

namespace eng {

void FieldCodec<std::map<std::string, bool>>::Load(const Json& j, std::map<std::string, bool>& v, LoadContext& ctx,
                                                   const std::string& p) {
    if (!j.is_object()) ctx.Expected(p, "an object of named flags {\"Walk\": false}", j);
    // Clearing first makes the file's object replace the map, so flags from before the load do not
    // linger.
    v.clear();
    for (auto& [name, value] : j.items()) FieldCodec<bool>::Load(value, v[name], ctx, p + "/" + name);
}

void FieldCodec<std::map<std::string, bool>>::Dump(const std::map<std::string, bool>& v, Json& out) {
    out = Json::object();
    for (auto& [name, value] : v) out[name] = value;
}

void FieldCodec<std::map<std::string, Motion>>::Load(const Json& j, std::map<std::string, Motion>& v,
                                                     LoadContext& ctx, const std::string& p) {
    if (!j.is_object()) ctx.Expected(p, "an object of flags and the motions they drive {\"Walk\": \"Walk\"}", j);
    v.clear();
    for (auto& [name, value] : j.items()) {
        // Either name would leave no flag to look up, as "!" is only the inversion mark.
        if (name.empty() || name == "!") ctx.Expected(p, "a flag name before each motion", j);
        FieldCodec<Motion>::Load(value, v[name], ctx, p + "/" + name);
    }
}

void FieldCodec<std::map<std::string, Motion>>::Dump(const std::map<std::string, Motion>& v, Json& out) {
    out = Json::object();
    for (auto& [name, value] : v) FieldCodec<Motion>::Dump(value, out[name]);
}

void Animator::Reflect(Reflector<Animator>& r) {
    r.Field("parameters", &Animator::parameters)
        .Field("defaultState", &Animator::defaultState)
        .Field("motions", &Animator::motions)
        .Field("carryTag", &Animator::carryTag);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = parameters.find(name);
    return it != parameters.end() && it->second;
}

MotionSet Animator::ActiveMotions() const {
    MotionSet on = 0;
    for (const auto& [flag, motion] : motions) {
        bool inverted = flag[0] == '!';
        bool set = GetBool(inverted ? flag.substr(1) : flag);
        // A plain flag counts when set, an inverted one when not. With {"!Walk": "Sit"} and Walk
        // never declared, `set` is false and `inverted` true, so Sit is on. Several flags may
        // drive one motion; any of them is enough.
        if (set != inverted) on |= Bit(motion);
    }
    if (!carryTag.empty()) {
        for (const GameObject* child : gameObject().Children()) {
            // A child that is switched off or on its way out no longer holds the arms up.
            if (child->ActiveSelf() && !child->IsBeingDestroyed() && child->tag == carryTag) {
                on |= Bit(Motion::Carry);
                break;
            }
        }
    }
    return on;
}

bool Animator::DrivesMotion(const std::string& flag) const {
    // Keys keep their "!", so both spellings are looked up; `flag` itself comes without it.
    return motions.count(flag) != 0 || motions.count("!" + flag) != 0;
}

}  // namespace eng
