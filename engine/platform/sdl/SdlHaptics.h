#pragma once
#include <cstdint>
#include <string>

#include "engine/haptics/Haptics.h"

struct _SDL_Haptic;

namespace eng {

/// Haptics on SDL's first haptic device that can rumble; without one it does nothing. Keeps no
/// records unless asked to (SetKeepRecords).
/// Owns one reference to SDL's haptic subsystem.
class SdlHaptics : public Haptics {
public:
    /// Rumble strength of Vibrate, 0..1.
    static constexpr float kDefaultStrength = 0.75f;

    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    bool HasDevice() const { return haptic_ != nullptr; }
    /// SDL's name of the device; empty without one.
    const std::string& DeviceName() const { return name_; }

    /// How long to rumble for a request of `milliseconds` at `now` when the running rumble
    /// ends at `busyUntil` (both SDL ticks): to whichever end is later, never shorter.
    static uint32_t RumbleLength(uint64_t now, uint64_t busyUntil, int milliseconds);

protected:
    void Drive(int milliseconds) override;

private:
    _SDL_Haptic* haptic_ = nullptr;
    bool ownsSubsystem_ = false;
    uint64_t busyUntil_ = 0;
    std::string name_;
};

}  // namespace eng
