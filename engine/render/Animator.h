#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {

class GameObject;

/// Boolean parameters of a scene file, as {"Walk": false, "Carry": true}.
template <>
struct FieldCodec<std::map<std::string, bool>> {
    static void Load(const Json& j, std::map<std::string, bool>& v, LoadContext& ctx, const std::string& p);
    static void Dump(const std::map<std::string, bool>& v, Json& out);
};

/// What a character's body parts can do. The window build poses the parts (BodyPart) by the
/// motions that are on; headless they are only state.
enum class Motion : std::uint8_t { Walk, Sit, Eat, Carry, Nod };

template <>
struct EnumNames<Motion> {
    static std::vector<std::pair<const char*, Motion>> Names() {
        return {{"Walk", Motion::Walk}, {"Sit", Motion::Sit}, {"Eat", Motion::Eat}, {"Carry", Motion::Carry}, {"Nod", Motion::Nod}};
    }
};

/// A set of motions, one bit each.
using MotionSet = std::uint32_t;
inline constexpr MotionSet Bit(Motion m) { return MotionSet{1} << static_cast<unsigned>(m); }

/// Which flag drives which motion, as {"PlayerWalk": "Walk", "!Walk": "Sit"}.
template <>
struct FieldCodec<std::map<std::string, Motion>> {
    static void Load(const Json& j, std::map<std::string, Motion>& v, LoadContext& ctx, const std::string& p);
    static void Dump(const std::map<std::string, Motion>& v, Json& out);
};

/// Named flags that pick a character's pose (walking, carrying, ...). Which flag drives which
/// motion is the scene's choice (`motions`); there are no states or blending here.
class Animator : public Component {
public:
    std::map<std::string, bool> parameters;
    /// Pose shown when no flag is set.
    std::string defaultState;
    /// Flag name to the motion it drives while set; a name written "!Flag" drives its motion
    /// while the flag is off (a customer sits while it does not walk). Empty: no motion at all.
    std::map<std::string, Motion> motions;
    /// The Carry motion is on while the character's object has a direct child with this tag
    /// (a dish it carries). Empty: never.
    std::string carryTag;

    static void Reflect(Reflector<Animator>& r);

    /// Sets a flag, adding it when it is not declared yet.
    void SetBool(const std::string& name, bool value) { parameters[name] = value; }
    /// False for a flag never set nor declared.
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return parameters.count(name) != 0; }

    /// The motions on now, from the flags and what the character carries.
    MotionSet ActiveMotions() const;
    /// True when some entry of `motions` names this flag (plainly or as "!flag").
    bool DrivesMotion(const std::string& flag) const;
};

}  // namespace eng
