/*
 * Turns an anchor plus a designed-pixel offset into a transform position, and back again. Layout
 * writes the transform from `position` and records the screen it used; after that the transform is
 * the live value, and Offset works backwards from it with that recorded screen. ScaledSize and
 * Contains build the hit rectangle from the same transform and HUD scale.
 */
#include "engine/ui/RectElement.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void RectElement::Reflect(Reflector<RectElement>& r) {
    r.Field("anchor", &RectElement::anchor)
        .Field("position", &RectElement::position)
        .Field("size", &RectElement::size)
        .Min(0)
        .Unit("pixels")
        .Computed("screenPosition", [](const RectElement& e) { return e.ScreenPosition(); });
}

void RectElement::Awake() {
    UiSystem& ui = scene().System<UiSystem>();
    Layout(ui.ScreenWidth(), ui.ScreenHeight());
}

Vec2 RectElement::AnchorPoint(Anchor anchor, int screenW, int screenH) {
    float w = static_cast<float>(screenW), h = static_cast<float>(screenH);
    switch (anchor) {
        case Anchor::BottomLeft: return {0, 0};
        case Anchor::Bottom: return {w * 0.5f, 0};
        case Anchor::BottomRight: return {w, 0};
        case Anchor::Left: return {0, h * 0.5f};
        case Anchor::Center: return {w * 0.5f, h * 0.5f};
        case Anchor::Right: return {w, h * 0.5f};
        case Anchor::TopLeft: return {0, h};
        case Anchor::Top: return {w * 0.5f, h};
        case Anchor::TopRight: return {w, h};
    }
    // Reached by a value with no case above; it counts as bottom left.
    return {0, 0};
}

Vec2 RectElement::ScreenPosition() const {
    Vec3 p = transform().Position();
    return {p.x, p.y};
}

void RectElement::SetScreenPosition(Vec2 pixels) {
    int w, h;
    CurrentScreen(w, h);
    SetScreenPosition(pixels, w, h);
}

Vec2 RectElement::ScreenPosition(int screenW, int screenH) const {
    return AnchorPoint(anchor, screenW, screenH) + Offset() * scene().System<UiSystem>().ScaleFor(screenW, screenH);
}

void RectElement::SetScreenPosition(Vec2 pixels, int screenW, int screenH) {
    // The inverse of ScreenPosition(w, h): on a 720 x 1280 screen with scale 2, Top anchor and
    // pixel {360, 1180}, the offset is {0, -100} / 2 = {0, -50}.
    position = (pixels - AnchorPoint(anchor, screenW, screenH)) / scene().System<UiSystem>().ScaleFor(screenW, screenH);
    // Not laid out yet: Awake will place it from `position`.
    if (IsLaidOut()) Layout(layoutW_, layoutH_);
}

Vec2 RectElement::Offset() const {
    if (!IsLaidOut()) return position;
    // Uses the screen of the last layout, since the transform still holds pixels of that screen
    // even when UiSystem has already taken a new size.
    return (ScreenPosition() - AnchorPoint(anchor, layoutW_, layoutH_)) / HudScale();
}

void RectElement::Layout(int screenW, int screenH) {
    layoutW_ = screenW;
    layoutH_ = screenH;
    Vec2 p = AnchorPoint(anchor, screenW, screenH) + position * scene().System<UiSystem>().ScaleFor(screenW, screenH);
    // Depth is kept because only x and y belong to the layout.
    transform().SetPosition({p.x, p.y, transform().Position().z});
}

Vec2 RectElement::ScaledSize() const {
    Vec3 s = transform().LossyScale();
    float hud = HudScale();
    // A mirrored element has a negative scale; without fabs its half size would be negative and
    // Contains would never match.
    return {size.x * std::fabs(s.x) * hud, size.y * std::fabs(s.y) * hud};
}

float RectElement::HudScale() const {
    int w, h;
    CurrentScreen(w, h);
    return scene().System<UiSystem>().ScaleFor(w, h);
}

bool RectElement::Contains(Vec2 pixel) const {
    Vec2 c = ScreenPosition(), half = ScaledSize() * 0.5f;
    return pixel.x >= c.x - half.x && pixel.x <= c.x + half.x && pixel.y >= c.y - half.y && pixel.y <= c.y + half.y;
}

void RectElement::CurrentScreen(int& w, int& h) const {
    if (IsLaidOut()) {
        w = layoutW_;
        h = layoutH_;
        return;
    }
    UiSystem& ui = scene().System<UiSystem>();
    w = ui.ScreenWidth();
    h = ui.ScreenHeight();
}

}  // namespace eng
