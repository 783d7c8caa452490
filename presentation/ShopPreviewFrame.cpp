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
        .Field("backdropDepth", &ShopPreviewFrame::backdropDepth)
        .Field("characterHeight", &ShopPreviewFrame::characterHeight);
}

void ShopPreviewFrame::Start() { LateUpdate(); }

void ShopPreviewFrame::LateUpdate() {
    const eng::RectElement* rect = window.Get();
    const eng::Camera* cam = eng::Camera::Main(scene());
    const eng::Input* input = &scene().Service<eng::Input>();
    if (!rect || !cam || !cam->orthographic || !input || cam->orthographicSize <= 0) return;
    float w = static_cast<float>(input->ScreenWidth()), h = static_cast<float>(input->ScreenHeight());
    float unitsPerPixel = 2 * cam->orthographicSize / h;
    eng::Vec2 c = rect->ScreenPosition();
    eng::Vec2 size = rect->ScaledSize();
    eng::Vec3 centre{(c.x - w / 2) * unitsPerPixel, (c.y - h / 2) * unitsPerPixel, 0};
    // This object sits at the camera with its rotation: local axes are the view's.
    const eng::Transform& view = cam->transform();
    auto place = [&](eng::GameObject* o, eng::Vec3 local) {
        o->transform.SetPosition(view.Position() + view.Rotation() * local);
    };
    if (eng::GameObject* b = backdrop.Get()) {
        place(b, {centre.x, centre.y, backdropDepth});
        b->transform.SetRotation(view.Rotation());
        b->transform.localScale = {size.x * unitsPerPixel, size.y * unitsPerPixel, 0.05f};
    }
    if (eng::GameObject* ch = character.Get()) {
        // The character's origin is at its feet, about its own height below its top.
        float tall = size.y * unitsPerPixel * characterHeight;
        place(ch, {centre.x, centre.y - tall / 2, characterDepth});
        float s = tall / 4.65f;  // the preview model, feet to cap, at scale 1
        ch->transform.localScale = {s, s, s};
    }
}

}  // namespace game
