#pragma once
#include <cstdint>

#include "engine/haptics/Haptics.h"

namespace eng {

/// Haptics through navigator.vibrate where the browser has it (phones, mostly); elsewhere it
/// does nothing, and before the page's first user gesture it does not ask. A live device: it keeps no records unless asked to (SetKeepRecords).
class WebHaptics : public Haptics {
public:
    /// The browser has a vibration motor to ask for.
    static bool Available();
    /// Requests passed to the browser so far.
    int Driven() const { return driven_; }
    /// Requests dropped because the page had not had a user gesture yet (the browser would refuse them).
    int Withheld() const { return withheld_; }

    /// How long to vibrate for a request of `milliseconds` at `now` when the running vibration
    /// ends at `busyUntil` (milliseconds on one clock): the browser replaces a running vibration,
    /// so the new one lasts to whichever end is later.
    static int VibrationLength(double now, double busyUntil, int milliseconds);

protected:
    void Drive(int milliseconds) override;

private:
    double busyUntil_ = 0;
    int driven_ = 0;
    int withheld_ = 0;
};

}  // namespace eng
