#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// A picture filling the object's RectElement.
class UiImage : public Component {
public:
    /// Name of the picture: an asset path or a generated picture's name; empty draws the colour.
    std::string sprite;
    Color color = Color::White();
    /// When set, the image catches the pointer: buttons under it do not get the press.
    bool raycastTarget = true;

    static void Reflect(Reflector<UiImage>& r) {
        r.Picture("sprite", &UiImage::sprite).Field("color", &UiImage::color).Field("raycastTarget", &UiImage::raycastTarget);
    }

    void SetSprite(const std::string& name) { sprite = name; }
    const std::string& Sprite() const { return sprite; }
};

}  // namespace eng
