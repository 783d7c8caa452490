/*
 * Turns one upgrade record of the scene file into an Upgrade and back, checking it on the way in.
 * Load first settles what the upgrade changes, a component field or a named multiplier, because
 * that choice decides how each level's value is checked afterwards. Problems are reported to the
 * load context with the path of the member at fault. A new member has to be added to the key list,
 * to Load, to Dump and to the type text in the header.
 */
#include "economy/Upgrade.h"

#include <algorithm>
#include <cctype>

#include "engine/scene/NumberField.h"

namespace eng {

namespace {

// Saved progress keys are formed from it: plain letters, digits and underscores only.
bool IsKeyText(const std::string& key) {
    if (key.empty() || key.size() > 40) return false;
    // The cast matters: isalnum is undefined for a negative char, which a byte of accented text
    // can be.
    return std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

void FieldCodec<game::Upgrade>::Load(const Json& j, game::Upgrade& v, LoadContext& ctx, const std::string& p) {
    CheckRecordKeys(j, {"key", "name", "picture", "changes", "levels"}, ctx, p);
    FieldCodec<std::string>::Load(RecordMember(j, "key"), v.key, ctx, p + "/key");
    if (!IsKeyText(v.key)) ctx.Fail(p + "/key", "a key is 1 to 40 letters, digits or underscores");
    FieldCodec<std::string>::Load(RecordMember(j, "name"), v.name, ctx, p + "/name");
    if (v.name.empty()) ctx.Fail(p + "/name", "an upgrade needs a name");
    LoadPictureName(RecordMember(j, "picture"), v.picture, ctx, p + "/picture");
    FieldCodec<std::string>::Load(RecordMember(j, "changes"), v.changes, ctx, p + "/changes");
    // Stays null for a multiplier, and the level loop uses that to choose its checks.
    const FieldInfo* field = nullptr;
    if (v.ChangesField()) {
        NamedNumberField named = FindNumberField(v.changes);
        if (!named.problem.empty()) ctx.Fail(p + "/changes", named.problem);
        field = named.field;
    } else {
        const auto& known = game::MultiplierNames();
        if (std::find(known.begin(), known.end(), v.changes) == known.end()) {
            std::string list;
            // Quotes each name and puts a comma before all but the first, so two names a and b
            // read "a", "b".
            for (const auto& n : known) list += (list.empty() ? "\"" : ", \"") + n + "\"";
            ctx.Fail(p + "/changes", "expected \"Class.field\" or a multiplier the game reads (" + list + ")");
        }
    }
    const Json& levels = RecordMember(j, "levels");
    const size_t n = LoadListSize(levels, ctx, p + "/levels");
    if (n == 0) ctx.Fail(p + "/levels", "an upgrade needs at least one level");
    v.levels.assign(n, {});
    for (size_t i = 0; i < n; ++i) {
        const std::string lp = p + "/levels/" + std::to_string(i);
        const Json& level = ListItem(levels, i);
        CheckRecordKeys(level, {"value", "price"}, ctx, lp);
        // The value is checked as the field itself would take it from the file: its type and limits.
        if (field) field->decode(RecordMember(level, "value"), ctx, lp + "/value");
        // The level keeps a float whatever the field's type is; the decode above serves only as a
        // check.
        FieldCodec<float>::Load(RecordMember(level, "value"), v.levels[i].value, ctx, lp + "/value");
        // Written as a negated test so that a value that is not a number fails as well.
        if (!field && !(v.levels[i].value > 0)) ctx.Fail(lp + "/value", "a multiplier is greater than 0");
        FieldCodec<int>::Load(RecordMember(level, "price"), v.levels[i].price, ctx, lp + "/price");
        // Prices above 0 also keep the -1 of Upgrades::NextPrice free to mean that no level is
        // left.
        if (v.levels[i].price <= 0) ctx.Fail(lp + "/price", "a price is greater than 0");
    }
}

// Repeats none of Load's checks, so a price of 0 is written as it stands and reported at the next
// load.
void FieldCodec<game::Upgrade>::Dump(const game::Upgrade& v, Json& out) {
    FieldCodec<std::string>::Dump(v.key, AddRecordMember(out, "key"));
    FieldCodec<std::string>::Dump(v.name, AddRecordMember(out, "name"));
    FieldCodec<std::string>::Dump(v.picture, AddRecordMember(out, "picture"));
    FieldCodec<std::string>::Dump(v.changes, AddRecordMember(out, "changes"));
    Json& levels = AddRecordMember(out, "levels");
    MakeList(levels);
    for (const auto& level : v.levels) {
        Json& item = AppendItem(levels);
        FieldCodec<float>::Save(level.value, AddRecordMember(item, "value"));
        FieldCodec<int>::Dump(level.price, AddRecordMember(item, "price"));
    }
}

}  // namespace eng
