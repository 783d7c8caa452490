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
/// This base drives nothing and records the requests: it is the headless (and test) device.
/// Backends that drive real hardware override Drive() and keep no records unless asked to, so a
/// long live play does not grow a list nothing reads.
class Haptics {
public:
    virtual ~Haptics() = default;

    /// Vibrates for `milliseconds` at the default strength. A running vibration is not cut
    /// short: it lasts to whichever end comes later. Lengths of 0 or less are recorded and
    /// do nothing.
    void Vibrate(int milliseconds);
    /// Every request since records were kept, oldest first.
    const std::vector<VibrationRecord>& Records() const { return records_; }
    void ClearRecords() { records_.clear(); }
    void SetKeepRecords(bool keep) { keepRecords_ = keep; }
    bool KeepsRecords() const { return keepRecords_; }
    /// Where the record times come from (the runtime gives the current scene's game time);
    /// 0 until set.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

protected:
    /// Makes the hardware vibrate; the base drives nothing.
    virtual void Drive(int /*milliseconds*/) {}

private:
    std::vector<VibrationRecord> records_;
    std::function<double()> clock_;
    bool keepRecords_ = true;
};

}  // namespace eng
