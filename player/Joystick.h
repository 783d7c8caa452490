#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Reflect.h"

namespace eng {
class RectElement;
}

namespace game {

/// A floating on-screen joystick: a press anywhere shows the base and knob under the pointer;
/// dragging moves the knob within a circle and drags the base along past its rim.
class Joystick : public eng::Component {
public:
    eng::Ref<eng::RectElement> center;  // the base image; its width sets the circle's radius
    eng::Ref<eng::RectElement> knob;
    float range = 0.5f;                 // radius = center width x range, > 0
    bool fixedJoystick = false;
    eng::Vec2 direction;                // unit vector or exactly zero

    static void Reflect(eng::Reflector<Joystick>& r);
    void Start() override;
    void Update() override;

private:
    void Show(bool shown);
    static eng::Vec3 PositionOf(const eng::RectElement* e);
    static void Place(eng::RectElement* e, eng::Vec3 p);
};

}  // namespace game
