/*
 * Expands one seed into four state words and draws integers and floats from them, repeatably for
 * the same sequence of calls.
 */
#include "engine/core/Random.h"

namespace eng {

static uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
    // Each call advances seed, so the words differ and cannot all be zero, a state Next would
    // never leave.
    for (auto& s : s_) s = SplitMix(seed);
}

static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Random::Next() {
    uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int low, int high) {
    if (high <= low) return low;
    // Widened before subtracting, as high - low can overflow int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Next();
    while (r >= limit);
    return static_cast<int>(low + static_cast<int64_t>(r % span));
}

// A float holds 24 bits exactly, so the largest result is 16777215/16777216, still below 1.
float Random::Value() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }

}  // namespace eng
