#pragma once
#include "engine/haptics/Haptics.h"

namespace eng {

/// Drives nothing and keeps the records: the headless (and test) device.
class SilentHaptics : public Haptics {
public:
    SilentHaptics() { SetKeepRecords(true); }

protected:
    void Drive(int /*milliseconds*/) override {}
};

}  // namespace eng
