#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/TextAlignment.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// Text placed in the world (a price over a buy point): in the object's local XY plane,
/// facing -z like a sprite, centred vertically on the object.
class WorldText : public Component {
public:
    std::string text;
    /// Height of a line in world units, before the transform's scale.
    float fontSize = 0.5f;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Center;

    static void Reflect(Reflector<WorldText>& r);

    void SetText(const std::string& value) { text = value; }
    const std::string& Text() const { return text; }
};

}  // namespace eng
