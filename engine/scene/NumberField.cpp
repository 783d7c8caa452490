/*
 * Finds single-number design fields by name and changes them on live components. A new value is
 * wrapped as JSON and sent through the field's own decode and apply, so it meets the same limits
 * as one from a scene file.
 */
#include "engine/scene/NumberField.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/scene/LoadContext.h"

namespace eng {

bool IsNumberField(const FieldInfo& field) {
    if (field.kind != FieldKind::Design || !field.decode || !field.typeName) return false;
    // The type is recognised by its exact wording, so "list of number" does not match.
    const std::string type = field.typeName();
    return type == FieldTypeName<int>::Get() || type == FieldTypeName<float>::Get();
}

bool SetNumberField(Scene& scene, Component& c, const FieldInfo& field, double value) {
    if (!IsNumberField(field) || !std::isfinite(value)) return false;
    const bool whole = field.typeName() == FieldTypeName<int>::Get();
    // Rounding comes before the limits are checked: 2.6 is stored as 3, while 0.4 on a
    // whole-number field that must be positive becomes 0 and is refused.
    Json j = whole ? Json(static_cast<int64_t>(std::llround(value))) : Json(value);
    try {
        LoadContext ctx(scene, "");
        // A refusal throws here, before apply, so the component keeps its old value. The empty
        // names do no harm because the message is dropped.
        auto stored = field.decode(j, ctx, "");
        field.apply(c, *stored, BuildRefs{});
    } catch (const LoadError&) {
        return false;
    }
    return true;
}

NamedNumberField FindNumberField(const std::string& classDotField) {
    NamedNumberField found;
    const size_t dot = classDotField.find('.');
    // Both halves must be non-empty. The first dot splits, so "A.b.c" asks class A for a field
    // "b.c".
    if (dot == std::string::npos || dot == 0 || dot + 1 == classDotField.size()) {
        found.problem = "expected \"Class.field\"";
        return found;
    }
    const std::string className = classDotField.substr(0, dot), fieldName = classDotField.substr(dot + 1);
    found.cls = Registry::Instance().Find(className);
    if (!found.cls) {
        found.problem = "no component class \"" + className + "\"";
        return found;
    }
    found.field = found.cls->FindField(fieldName);
    if (!found.field) found.problem = className + " has no field \"" + fieldName + "\"";
    else if (!IsNumberField(*found.field)) found.problem = className + "." + fieldName + " is not a design number field";
    // Callers get no field alongside a problem, though cls stays set when the class was found.
    if (!found.problem.empty()) found.field = nullptr;
    return found;
}

}  // namespace eng
