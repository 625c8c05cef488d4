/*
 * Computes each reading from the time passed in and a few stored change points, with no ticking
 * state. Setters record the value and time at which something changed, and getters work out the
 * curve from there. Calls should therefore pass times from one common clock.
 */
#include "Simulation/SimWorld.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kErgLagSeconds = 1.5;
constexpr double kCoastDownSeconds = 20.0;  // how fast a coasting wheel loses speed
}

double SimWorld::freeWatts(double now) const {
    return std::max(0.0, 165.0 + 14.0 * grade_ + 12.0 * std::sin(now / 5.0));
}

double SimWorld::watts(double now) const {
    if (!moving()) return 0.0;
    const double goal = ergTarget_ ? *ergTarget_ : freeWatts(now);
    const double since = std::max(0.0, now - changedAt_);
    // Going from 100 W to a 200 W target, 1.5 s later gives 200 - 100 * 0.368, about 163 W.
    return goal + (fromWatts_ - goal) * std::exp(-since / kErgLagSeconds);
}

double SimWorld::cadenceRpm(double now) const {
    return moving() ? 88.0 + 3.0 * std::sin(now / 4.0) : 0.0;
}

double SimWorld::heartRateBpm(double now) const {
    return 72.0 + 0.32 * (moving() ? watts(now) : 0.0) + 2.0 * std::sin(now / 11.0);
}

double SimWorld::runSpeedMps(double now) const {
    return moving() ? 2.9 + 0.1 * std::sin(now / 9.0) : 0.0;
}

double SimWorld::runCadenceSpm(double now) const {
    return moving() ? 168.0 + 2.0 * std::sin(now / 6.0) : 0.0;
}

double SimWorld::bikeSpeedKmh(double now) const {
    if (effort_ == RiderEffort::Coast) return coastFromKmh_ * std::exp(-std::max(0.0, now - coastAt_) / kCoastDownSeconds);
    // A rough flat-road speed for the power, enough to look alive.
    return moving() ? 3.6 * std::cbrt(std::max(0.0, watts(now)) / 0.25) * 0.78 : 0.0;
}

void SimWorld::setErgTarget(std::optional<double> watts, double now) {
    // Must be read before the target is replaced, so that the new curve starts at the present
    // power without a jump.
    fromWatts_ = this->watts(now);
    changedAt_ = now;
    ergTarget_ = watts;
}

void SimWorld::setGradePercent(double grade, double now) {
    fromWatts_ = watts(now);
    changedAt_ = now;
    grade_ = grade;
}

void SimWorld::setEffort(RiderEffort effort, double now) {
    if (effort == effort_) return;
    if (effort == RiderEffort::Coast) {
        // Read while `effort_` still holds the old effort; coasting after a stop thus starts from
        // 0.
        coastFromKmh_ = bikeSpeedKmh(now);
        coastAt_ = now;
    }
    fromWatts_ = 0.0;  // power picks up from nothing when pedalling starts again
    changedAt_ = now;
    effort_ = effort;
}
