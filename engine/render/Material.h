#pragma once
#include <memory>
#include <string>

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace eng {

/// How a surface looks: a colour, optionally multiplied by a texture. Renderers share a
/// material by name through the scene's MaterialLibrary.
struct Material {
    std::string name;
    Color color = Color::White();
    /// Shared with every other material naming the same texture; nullptr for plain colour.
    std::shared_ptr<Texture> texture;
};

}  // namespace eng
