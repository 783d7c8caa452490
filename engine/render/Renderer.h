#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialName.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// What mesh-drawing components share: a material of the scene's MaterialLibrary by name and
/// an optional colour that replaces the material's colour for this object only.
class Renderer : public Component {
public:
    MaterialName material;
    std::optional<Color> color;

    /// The named material, or the library's default (white) when unset or unknown.
    const Material& SharedMaterial() const;
    /// Switches to another material of the library; false (and no change) for an unknown name.
    /// An empty name goes back to the default material.
    bool SetMaterial(const std::string& name);
    /// The colour drawn: the override when set, else the material's.
    Color EffectiveColor() const { return color ? *color : SharedMaterial().color; }

protected:
    template <class C>
    static void ReflectRenderer(Reflector<C>& r) {
        r.template Field<MaterialName>("material", &C::material).template Field<std::optional<Color>>("color", &C::color);
    }
};

}  // namespace eng
