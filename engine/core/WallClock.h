#pragma once
#include <cstdint>
#include <functional>

namespace eng {

/// Calendar time in whole seconds since the Unix epoch, for the little that depends on time
/// passing while the game is closed. Frames never read it; replays and tests set it.
///
/// A fixed clock starts where it is set and advances with the given elapsed seconds (the
/// engine's game time), so a run with the same start gives the same readings. The default is
/// fixed at 0 and never advances.
class WallClock {
public:
    using Elapsed = std::function<double()>;

    /// Reads `now` at once, then `now` plus what `elapsed` grew by since.
    void SetFixed(std::int64_t now, Elapsed elapsed = {});
    /// The platform's calendar clock.
    void SetReal() { real_ = true; }
    bool IsReal() const { return real_; }
    std::int64_t Now() const;

private:
    bool real_ = false;
    std::int64_t start_ = 0;
    double elapsedAtStart_ = 0;
    Elapsed elapsed_;
};

}  // namespace eng
