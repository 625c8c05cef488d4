#pragma once
// The steady speed a rider's power holds on a flat road.

namespace landscape {

// Metres per second, 0 to 40; 0 for a power that is not above 0 (including NaN).
double virtual_speed_mps(double power_watts);

}  // namespace landscape
