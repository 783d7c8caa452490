/*
 * Writes the scene format's reference as Markdown: a fixed text on the syntax, a list of the
 * loader's rules, then a section for each registered class. The class sections are drawn from the
 * registry's field descriptions, with defaults read from each class's prototype, so they follow
 * the classes as these change. The fixed text and the built-in rules do not, and must be edited by
 * hand when the format changes.
 */
#include "engine/scene/SceneReference.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"

namespace eng {

namespace {

// The switch has no default, so a compiler can warn about a kind left out; a value outside the
// enum gives an empty name.
const char* KindName(FieldKind k) {
    switch (k) {
        case FieldKind::Design: return "design";
        case FieldKind::State: return "state";
        case FieldKind::Computed: return "computed";
    }
    return "";
}

// Table cells hold no bars or line breaks.
std::string Cell(std::string s) {
    std::string out;
    // A bare bar would start a new column and a line break would end the row: a|b comes out as
    // a\|b, and a newline becomes a space.
    for (char c : s) out += c == '|' ? std::string("\\|") : c == '\n' ? std::string(" ") : std::string(1, c);
    return out;
}

// Copied out as it stands, so an edit here changes the generated document. It ends with the
// introduction to a list whose items SceneFormatReference appends next, so nothing may come
// between the two. The text must not hold a closing parenthesis followed directly by a double
// quote, which would end the literal.
const char* kSyntax = R"(## Objects

A scene file is one JSON object: `layers`, `physics`, `settings`, `templates` and `objects`.
Every object of `objects` (and every template) is written

```json
{"name": "Table1", "id": "table-1", "tag": "Untagged", "layer": "Default", "active": true,
 "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
 "components": [{"type": "Table"}], "children": []}
```

Every key may be left out. `rotation` is in euler degrees; `scale` is 0 or more. A reference
names an object by its `id`: `{"ref": "table-1"}`, with `"component": CLASS` to pick one of
its components. A template is named by `{"template": NAME}`.

## Templates and instances

`templates` maps a name to one object with its children. A template is copied at run time
where a field names it, and it can be placed in the tree as an instance:

```json
{"instance": "TableBuyPoint", "id": "bp-table4", "name": "BuyTable4", "position": [3.5, 0, -3.5],
 "overrides": {"BuyPoint.purchaseAmount": 60, "BuyPoint.objectToUnlock": {"ref": "table-4"},
               "Price/WorldText.text": "60"},
 "components": [], "children": []}
```

- An instance copies its template and sets `name`, `id`, `tag`, `layer`, `active`,
  `position`, `rotation` and `scale` of the copy's root where it gives them.
- `overrides` replaces what the template gives: a key is the path of a part by names from the
  instance (empty for the root), then `Class.field` for a field of its first component of that
  class, or an object key (`position`, ...) of a part. Two parts or components that the path
  cannot tell apart are refused.
- `components` and `children` are added to the copy's root.
- Templates may hold instances of other templates; a template that contains itself, directly
  or through others, is refused with the chain named.
- A reference written inside an instance (in the template, its overrides or what it adds)
  names that instance's parts first, then the objects outside it. The parts of an instance
  with an id get the scene ids `INSTANCE/PART` (`table-3/chair`); those of an instance without
  one get none.
- Instances are expanded once, when the file is read; `--prepare-scene` writes them back as
  instances.

## Including another scene's templates

`"include": ["default.json"]` takes the templates of the named scene files, and the materials
and textures of their `settings` that the file does not give itself; their objects are not
taken. A path is relative to the including file's folder and must stay inside it (no `..`, no
absolute path, no link leading out). Included files may include others; files that include
each other are refused with the chain named, and so is a template given twice. A fault in an
included template names its JSON path from the include (`/include/0/templates/Table/...`).
`--prepare-scene` writes the `include` back, not what it gave, and never writes over an included
file. `scenes/diner.json` is a level made this way from the shipped scene's templates.

## Rules the loader checks

Each fault is refused with the file, the JSON path and what was expected (exit 2). Besides the
types and limits of the fields below:

)";

// Floats as the fewest digits that read back the same, as a scene file writes them.
void ShortFloats(Json& j) {
    // Works in place and goes down through arrays and objects; integers, strings and booleans stay
    // as they are. A float 0.1 held as a double would print as 0.10000000149011612; taken back to
    // float first, it is written as 0.1.
    if (j.is_number_float()) j = SaveFloat(static_cast<float>(j.get<double>()));
    else if (j.is_structured())
        for (auto& item : j) ShortFloats(item);
}

}  // namespace

std::string SceneFormatReference(const std::vector<std::string>& rules) {
    std::string out =
        "# Scene file reference\n\nWritten by `restaurant --scene-reference docs/scene-format.md` from the classes' own\n"
        "descriptions; a test fails when it is stale.\n\n";
    out += kSyntax;
    out += "- An object or component key, a field or a class the engine does not know.\n";
    out += "- A value of another type, or a number outside its limits (each number of a list or a vector).\n";
    out += "- A state or computed field set by the file.\n";
    out += "- A reference to an id no object has, or to an object without the component asked for.\n";
    // Each of the caller's rules becomes one bullet after the four built-in ones, so it is passed
    // without a dash of its own.
    for (auto& r : rules) out += "- " + r + "\n";
    out += "\n## Component classes\n\n";
    out += "Kinds: *design* fields are set by the file; *state* is kept by the component as it runs and\n"
           "*computed* is derived: both are shown in the state dump and refused in a file.\n";
    for (const std::string& name : Registry::Instance().Names()) {
        // The name comes from the registry itself, so the lookup is taken to succeed.
        const ClassInfo* cls = Registry::Instance().Find(name);
        out += "\n### " + name + "\n\n";
        if (cls->fields.empty()) {
            out += "No fields.\n";
            continue;
        }
        out += "| field | kind | type | default | limits | explained |\n|---|---|---|---|---|---|\n";
        const Component& proto = cls->Prototype();
        for (auto& f : cls->fields) {
            Json def;
            // A computed field has no default to show and gets an empty cell. Another field
            // without a dump function leaves def null, and the cell shows null.
            if (f.kind != FieldKind::Computed && f.dump) f.dump(proto, def);
            ShortFloats(def);
            // Compact output keeps the value on one line. UTF-8 text is written unescaped, and
            // invalid bytes are replaced, where the library's default would throw.
            std::string shown = f.kind == FieldKind::Computed ? "" : def.dump(-1, ' ', false, Json::error_handler_t::replace);
            // A field without limits still shows its unit here, if it has one.
            std::string limits = f.limits.Any() ? f.limits.Text() : f.limits.unit;
            // Only a computed field has shown empty: a default that is an empty string is dumped
            // as a pair of quotes and so still gets its code marks.
            out += "| `" + f.name + "` | " + KindName(f.kind) + " | " + Cell(f.typeName ? f.typeName() : "") + " | " +
                   Cell(shown.empty() ? "" : "`" + shown + "`") + " | " + Cell(limits) + " | " + Cell(f.doc) + " |\n";
        }
        if (!cls->methods.empty()) {
            std::string methods;
            // The separator goes in front of every method but the first: Open, and Add taking an
            // int, are listed as Open(), Add(int), each in code marks.
            for (auto& m : cls->methods) methods += (methods.empty() ? "" : ", ") + std::string("`") + m.name + (m.takesInt ? "(int)`" : "()`");
            out += "\nMethods a control can call: " + methods + ".\n";
        }
    }
    return out;
}

}  // namespace eng
