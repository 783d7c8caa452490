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

/// How a texture is sampled between texels. Nearest reads one texel a pixel: where texels are
/// about a pixel on screen it looks the same, and software GL spends about a tenth fewer
/// instructions on a frame of the shipped game.
enum class FilterMode { Linear, Nearest };

template <>
struct EnumNames<FilterMode> {
    static std::vector<std::pair<const char*, FilterMode>> Names() {
        return {{"Linear", FilterMode::Linear}, {"Nearest", FilterMode::Nearest}};
    }
};

/// A picture as materials see it. One object per name in a scene's MaterialLibrary, so a
/// setting changed here (wrap mode, filter) holds for every material that uses the texture.
struct Texture {
    /// An asset path ("textures/wood.png"), or "@name" for a picture the renderer generates.
    std::string name;
    WrapMode wrapMode = WrapMode::Clamp;
    FilterMode filter = FilterMode::Linear;

    bool IsGenerated() const { return !name.empty() && name[0] == '@'; }
};

}  // namespace eng
