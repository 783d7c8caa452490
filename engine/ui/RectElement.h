#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Anchor.h"

namespace eng {

class UiSystem;

/// A rectangle of the HUD, in screen pixels with the origin at the bottom left (as the pointer).
///
/// The object's transform position IS the pixel position of the rectangle's centre (x, y; z is
/// left alone, 0 by default): code reads transform().Position() for pixels and moves an element
/// with transform().SetPosition({x, y, 0}) or SetScreenPosition; tweens may move it too.
/// `anchor` + `position` (the centre's offset from the anchor point) say where the element goes
/// when it is laid out: when it awakes, and on every screen resize (UiSystem::SetScreenSize).
/// `position` and `size` are designed pixels: times HudScale() on screen (1 by default).
/// A resize keeps the element's current offset from its anchor, so an element moved at run time
/// stays where it was relative to its anchor.
class RectElement : public Component {
public:
    Anchor anchor = Anchor::BottomLeft;
    /// Offset of the centre from the anchor point, pixels (as loaded, or as of the last layout
    /// or SetScreenPosition; Offset() is the live value).
    Vec2 position{};
    /// Width and height in pixels, before the transform's scale.
    Vec2 size{100, 100};

    static void Reflect(Reflector<RectElement>& r);
    void Awake() override;

    /// The anchor's pixel position on a screen of that size.
    static Vec2 AnchorPoint(Anchor anchor, int screenW, int screenH);

    /// The centre in pixels now: the transform's x, y.
    Vec2 ScreenPosition() const;
    /// Moves the centre to a pixel of the current screen.
    void SetScreenPosition(Vec2 pixels);
    /// Where the centre is on a screen of that size, keeping its offset from the anchor.
    Vec2 ScreenPosition(int screenW, int screenH) const;
    /// Places the centre at `pixels` of a screen of that size: the element keeps that offset
    /// from its anchor and is placed for the current screen. ScreenPosition(w, h) gives `pixels` back.
    void SetScreenPosition(Vec2 pixels, int screenW, int screenH);
    /// Live offset of the centre from the anchor point.
    Vec2 Offset() const;
    /// Puts the centre at the anchor point of a screen of that size plus `position`.
    void Layout(int screenW, int screenH);
    bool IsLaidOut() const { return layoutW_ > 0; }

    /// Size times the transform's scale (x, y) and the HUD's scale: what is drawn and hit.
    Vec2 ScaledSize() const;
    /// The HUD's scale for the screen this element is laid out on (UiSystem::ScaleFor); 1
    /// unless the scene gives the HUD a reference size.
    float HudScale() const;
    /// True when the pixel is inside the drawn rectangle, edges included. Rotation is ignored.
    bool Contains(Vec2 pixel) const;

private:
    friend class UiSystem;
    // The current screen: the one of the last layout, else the UiSystem's.
    void CurrentScreen(int& w, int& h) const;

    int layoutW_ = 0;
    int layoutH_ = 0;
};

}  // namespace eng
