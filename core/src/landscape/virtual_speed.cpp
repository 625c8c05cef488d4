#include "landscape/virtual_speed.hpp"

#include "gearing/flat_road.hpp"

namespace landscape {
namespace {

constexpr double HIGHEST_SPEED_MPS = 40.0;
constexpr int SEARCH_ROUNDS = 40;

}  // namespace

double virtual_speed_mps(double power_watts) {
    if (!(power_watts > 0.0)) return 0.0;
    const double target = gearing::DRIVETRAIN_EFFICIENCY * power_watts;
    // Bisection keeps a fixed cost and never leaves the search interval, whatever the power.
    double lo = 0.0;
    double hi = HIGHEST_SPEED_MPS;
    for (int round = 0; round < SEARCH_ROUNDS; ++round) {
        const double mid = (lo + hi) * 0.5;
        if (target > gearing::flat_wheel_power(mid)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) * 0.5;
}

}  // namespace landscape
