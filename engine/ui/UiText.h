#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/render/TextAlignment.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// A line of HUD text inside the object's RectElement (the money label).
class UiText : public Component {
public:
    std::string text;
    /// Line height in pixels.
    float fontSize = 32.0f;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Center;

    static void Reflect(Reflector<UiText>& r) {
        r.Field("text", &UiText::text)
            .Field("fontSize", &UiText::fontSize)
            .Positive()
            .Unit("pixels")
            .Field("color", &UiText::color)
            .Field("alignment", &UiText::alignment);
    }

    void SetText(const std::string& value) { text = value; }
    const std::string& Text() const { return text; }
};

}  // namespace eng
