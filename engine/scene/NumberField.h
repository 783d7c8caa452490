#pragma once
#include <string>

#include "engine/scene/Reflect.h"

namespace eng {

class Component;
class Scene;

/// Whether `field` is a design field holding one number (a whole number or a number), the kind
/// a value can be set on while the game runs.
bool IsNumberField(const FieldInfo& field);

/// Sets a number field of `c` to `value` through the field's own decoding, so its limits hold
/// (a whole-number field takes the nearest whole number). False when the field refuses it.
bool SetNumberField(Scene& scene, Component& c, const FieldInfo& field, double value);

/// The class and design number field named "Class.field", or a message saying what is wrong.
struct NamedNumberField {
    const ClassInfo* cls = nullptr;
    const FieldInfo* field = nullptr;
    std::string problem;  ///< empty when found
};
NamedNumberField FindNumberField(const std::string& classDotField);

}  // namespace eng
