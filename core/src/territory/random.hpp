#pragma once
// The board's only source of chance: xorshift64* over a state the board keeps, so that every board of the
// same size plays out the same way.
#include <cstdint>

namespace territory {

inline constexpr std::uint64_t RANDOM_SEED = 0x9E3779B97F4A7C15ULL;

inline std::uint64_t next_random(std::uint64_t& state) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1DULL;
}

// A draw in [0, 1) from the output's top 53 bits.
inline double unit_random(std::uint64_t& state) { return static_cast<double>(next_random(state) >> 11) * 0x1.0p-53; }

}  // namespace territory
