#pragma once
#include <string>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// A field naming one of the scene's materials. At load the name must be declared in the file's
/// settings ("materials"); empty means the default material.
struct MaterialName {
    std::string name;
    bool IsSet() const { return !name.empty(); }
    bool operator==(const MaterialName&) const = default;
};

template <>
struct FieldCodec<MaterialName> {
    static void Load(const Json& j, MaterialName& v, LoadContext& ctx, const std::string& p);
    static void Dump(const MaterialName& v, Json& out);
};

}  // namespace eng
