#include "gearing/virtual_gears.hpp"

#include <algorithm>
#include <cmath>

#include "gearing/flat_road.hpp"

namespace gearing {
namespace {

constexpr std::uint8_t GEAR_COUNT = 24;
constexpr std::uint8_t DEFAULT_GEAR = 12;
constexpr double LOWEST_RATIO = 0.5;
constexpr double GRADE_LIMIT_PERCENT = 20.0;

unsigned gear_index(std::uint8_t gear) {
    if (gear == 0) return 0;
    return std::min(gear, GEAR_COUNT) - 1u;
}

}  // namespace

std::uint8_t virtual_gear_count() { return GEAR_COUNT; }

std::uint8_t virtual_gear_default() { return DEFAULT_GEAR; }

double virtual_gear_ratio(std::uint8_t gear) {
    // Evenly spaced in proportion from 0.5 to exactly 2.0: each gear 2^(2/23) times the one below.
    const double k = gear_index(gear);
    return LOWEST_RATIO * std::exp2(2.0 * k / (GEAR_COUNT - 1));
}

double virtual_gear_grade(std::uint8_t gear, double trainer_speed_mps) {
    const double ratio = virtual_gear_ratio(gear);
    const double v = trainer_speed_mps > 0.0 ? trainer_speed_mps : 0.0;
    // The trainer turning at v resists with F(v) + weight * grade; the road at r*v asks r*v*F(r*v). The speed
    // v cancels, which keeps the grade defined when standing still.
    const double grade = (ratio * flat_resisting_force(ratio * v) - flat_resisting_force(v)) / WEIGHT_N * 100.0;
    return std::clamp(grade, -GRADE_LIMIT_PERCENT, GRADE_LIMIT_PERCENT);
}

}  // namespace gearing
