#include "engine/ui/UiButton.h"

namespace eng {

bool UiButton::Press() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    if (onClick.IsSet()) onClick.Invoke();
    // A copy: a listener may add or remove listeners, or hide this button.
    auto listeners = listeners_;
    for (auto& l : listeners) l();
    return true;
}

}  // namespace eng
