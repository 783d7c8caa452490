#pragma once
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/BoundingBox.h"
#include "engine/render/Color.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// A picture on a rectangle in the object's local XY plane, centred on the object and facing
/// -z (towards a camera that looks along +z), scaled and turned with the transform.
class SpriteRenderer : public Component {
public:
    /// Name of the picture: an asset path ("pictures/burger.png") or a generated picture's name.
    std::string sprite;
    /// Width and height in world units before the transform's scale.
    Vec2 size{1, 1};
    Color color = Color::White();
    /// Window build only: a round speech bubble of this colour behind the picture while it shows
    /// one (an order). Unset: none.
    std::optional<Color> bubble;
    /// Window build only: with a bubble, a ring round it that runs down over this many seconds
    /// from the moment the picture appeared, green to red, showing how long it has waited.
    /// 0: no ring.
    float patienceSeconds = 0;
    /// Window build only: while an active object with this tag (the player) lies under the
    /// picture on screen, the picture and its bubble are drawn at fadedAlpha of their alpha, so
    /// they never hide it. Empty: never faded.
    std::string fadeOverTag;
    float fadedAlpha = 0.3f;
    /// Window build only: with a bubble, the share of that ring still shown (0..1), set by the
    /// game each frame (a customer's patience left). Below 0: the ring runs on its own clock
    /// of `patienceSeconds`, or is not drawn without one.
    float ringLeft = -1;

    static void Reflect(Reflector<SpriteRenderer>& r);

    void SetSprite(const std::string& name) { sprite = name; }
    const std::string& Sprite() const { return sprite; }
    /// World-space axis-aligned box around the four corners of the rectangle.
    BoundingBox Bounds() const;
};

}  // namespace eng
