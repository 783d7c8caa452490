/*
 * Opens the first SDL haptic device that accepts rumble, and remembers the tick at which the
 * running rumble ends so that a shorter request does not cut it off.
 */
#include "engine/platform/sdl/SdlHaptics.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

SdlHaptics::SdlHaptics() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    ownsSubsystem_ = true;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
            const char* name = SDL_HapticName(i);
            name_ = name ? name : "";
        } else {
            SDL_HapticClose(h);
        }
    }
}

SdlHaptics::~SdlHaptics() {
    if (haptic_) {
        SDL_HapticRumbleStop(haptic_);
        SDL_HapticClose(haptic_);
    }
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

// With now 1000 and busyUntil 1500, a request of 200 gives 500 and one of 800 gives 800. The end
// is never before now, so the unsigned subtraction cannot wrap once busyUntil has passed.
uint32_t SdlHaptics::RumbleLength(uint64_t now, uint64_t busyUntil, int milliseconds) {
    uint64_t end = std::max(busyUntil, now + static_cast<uint64_t>(std::max(milliseconds, 0)));
    return static_cast<uint32_t>(end - now);
}

void SdlHaptics::Drive(int milliseconds) {
    if (!haptic_) return;
    uint64_t now = SDL_GetTicks64();
    uint32_t length = RumbleLength(now, busyUntil_, milliseconds);
    // Playing again restarts the effect with the new length, so a longer running one is kept.
    if (SDL_HapticRumblePlay(haptic_, kDefaultStrength, length) == 0) busyUntil_ = now + length;
}

}  // namespace eng
