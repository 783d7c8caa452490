/*
 * Describes one menu dish and lets the scene loader read and write it as a JSON record of two
 * strings. Load and Dump share the same two keys, and FieldTypeName gives the readable form of
 * that record, so a change to the fields has to be made in all three.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"

namespace game {

/// One dish of a room's menu and the picture its customers show when they order it.
struct MenuEntry {
    std::string dish;
    std::string picture;
};

}  // namespace game

namespace eng {

template <>
struct FieldCodec<game::MenuEntry> {
    static void Load(const Json& j, game::MenuEntry& v, LoadContext& ctx, const std::string& p) {
        CheckRecordKeys(j, {"dish", "picture"}, ctx, p);
        FieldCodec<std::string>::Load(RecordMember(j, "dish"), v.dish, ctx, p + "/dish");
        // The error carries the field's path: an entry at menu/2 is reported at menu/2/dish.
        if (v.dish.empty()) ctx.Fail(p + "/dish", "a dish needs a name");
        LoadPictureName(RecordMember(j, "picture"), v.picture, ctx, p + "/picture");
    }
    static void Dump(const game::MenuEntry& v, Json& out) {
        FieldCodec<std::string>::Dump(v.dish, AddRecordMember(out, "dish"));
        FieldCodec<std::string>::Dump(v.picture, AddRecordMember(out, "picture"));
    }
};

template <>
struct FieldTypeName<game::MenuEntry> {
    static std::string Get() { return "{\"dish\": NAME, \"picture\": PICTURE}"; }
};

}  // namespace eng
