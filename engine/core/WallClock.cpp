/*
 * Reads seconds from the system clock, or from a fixed start plus the growth of an elapsed source.
 */
#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace eng {

void WallClock::SetFixed(std::int64_t now, Elapsed elapsed) {
    real_ = false;
    start_ = now;
    elapsed_ = std::move(elapsed);
    elapsedAtStart_ = elapsed_ ? elapsed_() : 0.0;
}

std::int64_t WallClock::Now() const {
    if (real_)
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (!elapsed_) return start_;
    // floor rounds down even when the source runs backwards: -0.5 gives -1, where a cast alone
    // gives 0.
    return start_ + static_cast<std::int64_t>(std::floor(elapsed_() - elapsedAtStart_));
}

}  // namespace eng
