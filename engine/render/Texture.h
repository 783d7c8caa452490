#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/FieldCodec.h"

namespace eng {

/// How UVs outside 0..1 sample a texture.
enum class WrapMode { Clamp, Repeat };

template <>
struct EnumNames<WrapMode> {
    static std::vector<std::pair<const char*, WrapMode>> Names() {
        return {{"Clamp", WrapMode::Clamp}, {"Repeat", WrapMode::Repeat}};
    }
};

/// A picture as materials see it. One object per name in a scene's MaterialLibrary, so a
/// setting changed here (wrap mode) holds for every material that uses the texture.
struct Texture {
    /// An asset path ("textures/wood.png"), or "@name" for a picture the renderer generates.
    std::string name;
    WrapMode wrapMode = WrapMode::Clamp;

    bool IsGenerated() const { return !name.empty() && name[0] == '@'; }
};

}  // namespace eng
