#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Color.h"
#include "engine/scene/MethodBinding.h"
#include "engine/scene/Reflect.h"

namespace eng {

/// A HUD button: pressing and releasing the pointer over its RectElement (see UiSystem), or
/// Press() from code, calls `onClick` and the listeners.
class UiButton : public Component {
public:
    bool interactable = true;
    MethodBinding onClick;
    /// Optional look of the button itself (a UiImage on the same object is the usual way).
    std::string sprite;
    Color color = Color::White();
    /// Optional: the look while not interactable (alpha 0: the button's own colour, dimmed).
    Color disabledColor{0, 0, 0, 0};
    /// Optional: called when the pointer clicks the button while it is not interactable (to
    /// say why); no click listener hears it. Unset: such a click does nothing.
    MethodBinding onRefusedClick;

    static void Reflect(Reflector<UiButton>& r) {
        r.Field("interactable", &UiButton::interactable)
            .Field("onClick", &UiButton::onClick)
            .Picture("sprite", &UiButton::sprite)
            .Field("color", &UiButton::color)
            .Field("disabledColor", &UiButton::disabledColor)
            .Field("onRefusedClick", &UiButton::onRefusedClick);
    }

    /// Calls onClick, then the listeners in the order added; only while interactable and active
    /// and enabled. True when it did.
    bool Press();
    /// A call made on every press, for controls wired in code. The listener must not outlive
    /// what it captures; RemoveAllListeners drops them.
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace eng
