/*
 * Converts a UI window's screen rectangle into world positions and scales at two camera depths,
 * one for the backdrop and one for the character. It is all recomputed from the current camera,
 * screen size and window in each LateUpdate, so the fit follows changes in any of them. Without a
 * window or main camera nothing moves; the backdrop and character are each optional.
 */
#include "presentation/ShopPreviewFrame.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectElement.h"

namespace game {

void ShopPreviewFrame::Reflect(eng::Reflector<ShopPreviewFrame>& r) {
    r.Ref("window", &ShopPreviewFrame::window)
        .Ref("character", &ShopPreviewFrame::character)
        .Ref("backdrop", &ShopPreviewFrame::backdrop)
        .Field("characterDepth", &ShopPreviewFrame::characterDepth)
        .Unit("units")
        .Field("backdropDepth", &ShopPreviewFrame::backdropDepth)
        .Field("characterHeight", &ShopPreviewFrame::characterHeight);
}

// Fits once at start too, without waiting for the first LateUpdate.
void ShopPreviewFrame::Start() { LateUpdate(); }

void ShopPreviewFrame::LateUpdate() {
    const eng::RectElement* rect = window.Get();
    const eng::Camera* cam = eng::Camera::Main(scene());
    const eng::Input* input = &scene().Service<eng::Input>();
    if (!rect || !cam || !input) return;
    int w = input->ScreenWidth(), h = input->ScreenHeight();
    eng::Vec2 c = rect->ScreenPosition();
    eng::Vec2 size = rect->ScaledSize();
    const eng::Transform& view = cam->transform();
    // World units a pixel covers at a depth, for either projection.
    auto unitsPerPixel = [&](float depth) {
        // Projects two points 100 pixels apart at the same depth and divides their world distance
        // by 100.
        eng::Vec3 a = cam->ScreenToWorldPoint({c.x, c.y, depth}, w, h);
        eng::Vec3 b = cam->ScreenToWorldPoint({c.x, c.y + 100, depth}, w, h);
        return (b - a).Length() / 100;
    };
    if (eng::GameObject* b = backdrop.Get()) {
        float upp = unitsPerPixel(backdropDepth);
        b->transform.SetPosition(cam->ScreenToWorldPoint({c.x, c.y, backdropDepth}, w, h));
        // Turned with the camera, so its width and height line up with the screen axes.
        b->transform.SetRotation(view.Rotation());
        b->transform.SetLocalScale({size.x * upp, size.y * upp, 0.05f});
    }
    if (eng::GameObject* ch = character.Get()) {
        // The character's origin is at its feet, about its own height below its top.
        float upp = unitsPerPixel(characterDepth);
        float tall = size.y * upp * characterHeight;
        // Lowered by half its height along the camera's up axis, which centres the body, not the
        // feet, in the window. For a window 400 pixels high at 0.01 units a pixel and a share of
        // 0.7, tall is 2.8, the drop 1.4 and the scale about 0.6.
        ch->transform.SetPosition(cam->ScreenToWorldPoint({c.x, c.y, characterDepth}, w, h) - view.Rotation() * eng::Vec3{0, tall / 2, 0});
        float s = tall / 4.65f;  // the preview model, feet to cap, at scale 1
        ch->transform.SetLocalScale({s, s, s});
    }
}

}  // namespace game
