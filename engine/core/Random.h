#pragma once
#include <cstdint>

namespace eng {

/// Seeded deterministic random source (xoshiro256**), the only randomness game logic may use.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    /// Uniform integer in [low, high); low when the range is empty.
    int Range(int low, int high);
    /// Uniform float in [0, 1).
    float Value();
    uint64_t Next();

private:
    uint64_t s_[4];
};

}  // namespace eng
