#pragma once
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"

namespace game {

/// The named multipliers the game reads (1 until an upgrade raises one).
inline constexpr const char* WaiterSpeedMultiplier = "waiterSpeed";
inline const std::vector<std::string>& MultiplierNames() {
    static const std::vector<std::string> names{WaiterSpeedMultiplier};
    return names;
}

/// One level of an upgrade: the value it sets and what it costs.
struct UpgradeLevel {
    float value = 0;
    int price = 0;  // money units, > 0
};

/// An upgrade as the scene gives it. `changes` names what it changes: a design number field of
/// a component class ("PlayerController.speed", set on every component of the class in the
/// scene) or one of the named multipliers. Bought levels are saved under `key`.
struct Upgrade {
    std::string key;
    std::string name;
    std::string picture;
    std::string changes;
    std::vector<UpgradeLevel> levels;

    bool ChangesField() const { return changes.find('.') != std::string::npos; }
};

}  // namespace game

namespace eng {

template <>
struct FieldCodec<game::Upgrade> {
    static void Load(const Json& j, game::Upgrade& v, LoadContext& ctx, const std::string& p);
    static void Dump(const game::Upgrade& v, Json& out);
};

template <>
struct FieldTypeName<game::Upgrade> {
    static std::string Get() {
        return "{\"key\": TEXT, \"name\": TEXT, \"picture\": PICTURE, \"changes\": \"Class.field\" or a multiplier, "
               "\"levels\": [{\"value\": NUMBER, \"price\": WHOLE NUMBER}]}";
    }
};

}  // namespace eng
