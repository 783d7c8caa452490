#include "engine/platform/web/WebHaptics.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

EM_JS(int, web_can_vibrate, (), { return typeof navigator !== "undefined" && typeof navigator.vibrate === "function"; });

// False when the browser refused (no gesture yet, or it has no motor).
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
    double now = emscripten_get_now();
    int length = VibrationLength(now, busyUntil_, milliseconds);
    if (web_vibrate(length)) {
        busyUntil_ = now + length;
        ++driven_;
    }
}

}  // namespace eng
