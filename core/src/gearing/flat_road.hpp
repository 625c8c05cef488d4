#pragma once
// The flat-road model of a rider on a road bike: what holds a speed, and what a grade adds. Shared by the
// virtual speed of the landscape scene and the grades of the virtual gears.

namespace gearing {

inline constexpr double DRIVETRAIN_EFFICIENCY = 0.975;  // share of the rider's power that reaches the wheel
inline constexpr double ROLLING_FORCE_N = 4.16925;       // Crr * m * g = 0.005 * 833.85
inline constexpr double AERO_FACTOR_KG_PER_M = 0.196;    // 0.5 * rho * CdA: drag is 0.196 * v^2 newtons
inline constexpr double WEIGHT_N = 833.85;               // m * g: turns a grade into a force

// Force resisting steady riding on the flat at `speed_mps`.
constexpr double flat_resisting_force(double speed_mps) {
    return ROLLING_FORCE_N + AERO_FACTOR_KG_PER_M * speed_mps * speed_mps;
}

// Power at the wheel that holds `speed_mps` on the flat.
constexpr double flat_wheel_power(double speed_mps) { return speed_mps * flat_resisting_force(speed_mps); }

}  // namespace gearing
