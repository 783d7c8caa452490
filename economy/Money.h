#pragma once
#include <cstdint>
#include <limits>

namespace game {

/// Money total plus a change, held at the ends of the 32-bit range instead of wrapping.
inline int SaturatingAdd(int total, int delta) {
    int64_t sum = static_cast<int64_t>(total) + delta;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace game
