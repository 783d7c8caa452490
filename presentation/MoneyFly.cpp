/*
 * Carries a HUD icon along a curved path to where it was placed. Start records that place as `to`
 * before moving anything, and Place then works out the position afresh from the elapsed time, so
 * no error builds up between frames.
 */
#include "presentation/MoneyFly.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectElement.h"
#include "player/PlayerManager.h"

namespace game {

void MoneyFly::Reflect(eng::Reflector<MoneyFly>& r) {
    r.Field("flightSeconds", &MoneyFly::flightSeconds).Positive().Unit("s").Field("arcHeight", &MoneyFly::arcHeight).Unit("pixels");
}

void MoneyFly::Start() {
    to = transform().Position();
    // Without a player or camera both ends coincide, and the icon simply stays put.
    from = to;
    const PlayerManager* player = scene().FindFirst<PlayerManager>();
    const eng::Camera* cam = eng::Camera::Main(scene());
    const eng::Input* input = &scene().Service<eng::Input>();
    if (player && cam && input) {
        eng::Vec3 p = cam->WorldToScreenPoint(player->transform().Position(), input->ScreenWidth(), input->ScreenHeight());
        from = {p.x, p.y, to.z};
    }
    // Moves the icon to its starting point at once, rather than waiting for Update.
    Place();
}

void MoneyFly::Update() {
    elapsed += scene().time.deltaTime;
    Place();
}

void MoneyFly::Place() const {
    float t = flightSeconds > 0 ? std::clamp(elapsed / flightSeconds, 0.0f, 1.0f) : 1.0f;
    float s = eng::Evaluate(eng::Ease::InQuad, t);
    eng::Vec3 line = to - from;
    // The bulge is perpendicular to the line, toward the screen's left, largest half way.
    float len = line.Length();
    // A near-zero line has no direction to turn, and dividing by its length would fail.
    eng::Vec3 side = len > 1e-3f ? eng::Vec3{-line.y / len, line.x / len, 0} : eng::Vec3{};
    const eng::RectElement* rect = GetComponent<eng::RectElement>();
    // Zero at both ends and full at s = 0.5. Half the flight time gives s = 0.25, so an arcHeight
    // of 160 bulges 120 pixels before HUD scaling.
    float bulge = 4 * s * (1 - s) * arcHeight * (rect ? rect->HudScale() : 1.0f);
    transform().SetPosition(from + line * s + side * bulge);
}

}  // namespace game
