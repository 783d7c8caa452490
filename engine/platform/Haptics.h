#pragma once
#include <functional>
#include <vector>

namespace eng {

/// One vibration request as the game made it.
struct VibrationRecord {
    double time = 0;       ///< game seconds, from the clock the runtime set
    int milliseconds = 0;  ///< as asked for
};

/// Vibration of the phone (or controller), a cross-scene service (scene().Service<Haptics>()).
/// This base only records the requests: it is the headless implementation. Backends that
/// drive real hardware override Drive().
class Haptics {
public:
    virtual ~Haptics() = default;

    /// Vibrates for `milliseconds` at the default strength. A running vibration is not cut
    /// short: it lasts to whichever end comes later. Lengths of 0 or less are recorded and
    /// do nothing.
    void Vibrate(int milliseconds);
    /// Every request so far, oldest first.
    const std::vector<VibrationRecord>& Records() const { return records_; }
    void ClearRecords() { records_.clear(); }
    /// Where the record times come from (the runtime gives the current scene's game time);
    /// 0 until set.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

protected:
    /// Makes the hardware vibrate; the base drives nothing.
    virtual void Drive(int /*milliseconds*/) {}

private:
    std::vector<VibrationRecord> records_;
    std::function<double()> clock_;
};

}  // namespace eng
