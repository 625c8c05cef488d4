#pragma once
// The one checked conversion from floating point to a whole number: half away from zero, saturating at the
// target type's range, NaN to 0.
#include <cmath>
#include <concepts>
#include <limits>

namespace rounding {

template <std::integral T>
inline T to_int(double value) noexcept {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);  // half away from zero
    // The bounds as doubles: max() of a 64-bit type is not representable, its double rounds up to 2^63.
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (rounded <= low) return std::numeric_limits<T>::min();
    if (rounded >= high) return std::numeric_limits<T>::max();
    return static_cast<T>(rounded);
}

// A double rounded half away from zero to `places` decimals (the scaled value is rounded, then scaled back):
// to_decimals(1234.56, 1) is 1234.6. Stays a double, so nothing saturates; NaN and infinities pass through.
inline double to_decimals(double value, int places) noexcept {
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

}  // namespace rounding
