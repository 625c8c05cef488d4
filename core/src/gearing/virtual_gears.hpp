#pragma once
// The 24 virtual gears: each a speed multiple, and for a gear and the trainer's wheel speed the simulation
// grade that makes pedalling feel like a road bike in that gear.
#include <cstdint>

namespace gearing {

std::uint8_t virtual_gear_count();
std::uint8_t virtual_gear_default();

// Gear 0 behaves as gear 1, any gear above the count as the top gear.
double virtual_gear_ratio(std::uint8_t gear);

// Grade in percent (-20 to 20). Negative and NaN speeds count as standing still.
double virtual_gear_grade(std::uint8_t gear, double trainer_speed_mps);

}  // namespace gearing
