#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace eng {

/// One vibration request as the game made it.
struct VibrationRecord {
    double time = 0;       ///< game seconds, from the clock the runtime set
    int milliseconds = 0;  ///< as asked for
};

/// Vibration of the phone (or controller), a cross-scene service (scene().Service<Haptics>()).
/// Requests are recorded only by devices that keep records (the silent device, or any device a
/// test asks to): a live device keeps none, so a long play does not grow a list nothing reads.
class Haptics {
public:
    virtual ~Haptics() = default;
    /// What an engine without a provided device uses: a silent one.
    static std::unique_ptr<Haptics> MakeFallback();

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
    /// Makes the hardware vibrate for a positive length.
    virtual void Drive(int milliseconds) = 0;

private:
    std::vector<VibrationRecord> records_;
    std::function<double()> clock_;
    bool keepRecords_ = false;
};

}  // namespace eng
