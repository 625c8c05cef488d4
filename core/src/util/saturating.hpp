#pragma once
// Whole-second time arithmetic that cannot overflow, whatever the inputs: sums saturate at the 64-bit range,
// and a difference taken as a double is exact whenever it fits in 64 bits.
#include <cstdint>
#include <limits>

namespace saturating {

inline std::int64_t add(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

inline std::int64_t subtract(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// a - b as a double.
inline double difference(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t exact = 0;
    if (!__builtin_sub_overflow(a, b, &exact)) return static_cast<double>(exact);
    return static_cast<double>(a) - static_cast<double>(b);
}

}  // namespace saturating
