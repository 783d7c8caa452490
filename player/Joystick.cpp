/*
 * Turns a held pointer into a direction for the player's movement. A press places base and knob
 * under the pointer, holding moves the knob within the rim and sets the direction, and a release
 * hides both and clears it.
 */
#include "player/Joystick.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/RectElement.h"

namespace game {

void Joystick::Reflect(eng::Reflector<Joystick>& r) {
    r.Ref("center", &Joystick::center)
        .Ref("knob", &Joystick::knob)
        .Field("range", &Joystick::range)
        .Positive()
        .Doc("The knob's reach: the base's width times this.")
        .Field("fixedJoystick", &Joystick::fixedJoystick)
        .Field("direction", &Joystick::direction);
}

void Joystick::Show(bool shown) {
    if (auto* c = center.Get()) c->gameObject().SetActive(shown);
    if (auto* k = knob.Get()) k->gameObject().SetActive(shown);
}

// HUD elements keep their pixel position (origin bottom left) as their transform position.
eng::Vec3 Joystick::PositionOf(const eng::RectElement* e) {
    return e ? e->transform().Position() : eng::Vec3{};
}

void Joystick::Place(eng::RectElement* e, eng::Vec3 p) {
    if (e) e->transform().SetPosition(p);
}

void Joystick::Start() { Show(false); }

void Joystick::Update() {
    const eng::Input* input = &scene().Service<eng::Input>();
    eng::Vec2 pp = input->PointerPosition();
    eng::Vec3 P{pp.x, pp.y, 0};
    eng::RectElement* c = center.Get();
    eng::RectElement* k = knob.Get();

    if (input->GetPointerDown()) {
        Show(true);
        Place(k, P);
        Place(c, P);
        // The press frame leaves the direction alone, since base and knob coincide.
        return;
    }
    if (input->GetPointer()) {
        Place(k, P);
        eng::Vec3 C = PositionOf(c);
        eng::Vec3 v = PositionOf(k) - C;
        // The HUD scale brings the width into the pointer's pixels: a width of 200 at scale 1.5
        // and range 0.5 gives a radius of 150.
        float r = (c ? c->size.x * c->HudScale() : 0.0f) * range;
        if (v.SqrLength() > r * r) v = v / v.Length() * r;
        Place(k, C + v);
        eng::Vec3 K2 = PositionOf(k);
        if ((K2 - P).SqrLength() >= eng::kZeroSqr && !fixedJoystick) Place(c, (P - K2) + PositionOf(c));
        eng::Vec3 w = PositionOf(k) - PositionOf(c);
        float m = w.Length();
        // Only the heading is kept, not how far the knob is out: an offset of (30, 40) gives (0.6,
        // 0.8). The threshold avoids dividing by zero.
        direction = m > 0.00001f ? eng::Vec2{w.x / m, w.y / m} : eng::Vec2{0, 0};
        return;
    }
    if (input->GetPointerUp()) {
        Show(false);
        direction = {0, 0};
    }
}

}  // namespace game
