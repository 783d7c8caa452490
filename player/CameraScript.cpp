/*
 * Picks the smallest orthographic size that still shows the whole sprite, from the screen size
 * found at Start; a later resize does not change it.
 */
#include "player/CameraScript.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void CameraScript::Reflect(eng::Reflector<CameraScript>& r) { r.Ref("rink", &CameraScript::rink); }

void CameraScript::Start() {
    eng::SpriteRenderer* sprite = rink.Get();
    eng::Camera* cam = eng::Camera::Main(scene());
    if (!sprite || !cam) return;
    const eng::Input& input = scene().Service<eng::Input>();
    float w = static_cast<float>(input.ScreenWidth());
    float h = static_cast<float>(input.ScreenHeight());
    float screenRatio = w / h;
    eng::Vec3 extents = sprite->Bounds().extents;
    float sx = extents.x * 2, sy = extents.y * 2;
    float targetRatio = sx / sy;
    // A 10 x 20 sprite on a screen of ratio 0.4 needs 0.5 / 0.4 * 10 = 12.5, so its full width of
    // 10 fits.
    if (screenRatio >= targetRatio) cam->orthographicSize = sy * 0.5f;
    else cam->orthographicSize = (targetRatio / screenRatio) * (sy * 0.5f);
}

}  // namespace game
