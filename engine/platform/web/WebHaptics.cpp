#include "engine/platform/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

EM_JS(int, web_can_vibrate, (), { return typeof navigator !== "undefined" && typeof navigator.vibrate === "function"; });

// Browsers refuse (and complain on the console) before the page's first touch, click or key.
// Browsers without the user-activation record are asked anyway, as before it existed.
EM_JS(int, web_user_has_gestured, (), {
    var activation = typeof navigator !== "undefined" ? navigator.userActivation : null;
    return !activation || activation.hasBeenActive ? 1 : 0;
});

// False when the browser refused (it has no motor, or other reasons of its own).
EM_JS(int, web_vibrate, (int milliseconds), {
    try { return navigator.vibrate(milliseconds) ? 1 : 0; } catch (e) { return 0; }
});

}  // namespace

bool WebHaptics::Available() { return web_can_vibrate() != 0; }

int WebHaptics::VibrationLength(double now, double busyUntil, int milliseconds) {
    double left = busyUntil - now;
    return std::max(milliseconds, static_cast<int>(std::ceil(std::max(0.0, left))));
}

void WebHaptics::Drive(int milliseconds) {
    if (!Available()) return;
    if (!web_user_has_gestured()) {
        ++withheld_;
        return;
    }
    double now = emscripten_get_now();
    int length = VibrationLength(now, busyUntil_, milliseconds);
    if (web_vibrate(length)) {
        busyUntil_ = now + length;
        ++driven_;
    }
}

}  // namespace eng
