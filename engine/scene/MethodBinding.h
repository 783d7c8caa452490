#pragma once
#include <string>

#include "engine/core/Ref.h"

namespace eng {

class GameObject;

/// A control's target: a bound method of a component on an object, with an optional integer
/// argument ({"target": {"ref": "hud"}, "component": "CanvasUiManager", "method": "Reload"}).
struct MethodBinding {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    int argument = 0;
    bool hasArgument = false;

    bool IsSet() const { return !method.empty(); }
    /// Calls the method; false when the target or its component is gone.
    bool Invoke() const;
};

}  // namespace eng
