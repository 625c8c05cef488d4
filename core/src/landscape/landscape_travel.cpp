#include "landscape/landscape_travel.hpp"

#include "landscape/virtual_speed.hpp"

namespace landscape {
namespace {

// A step backwards counts 0, a gap longer than the longest step counts as the longest step.
double step_seconds(const std::optional<double>& last_update_at, double now) {
    if (!last_update_at) return 0.0;
    const double dt = now - *last_update_at;
    if (!(dt > 0.0)) return 0.0;
    return dt > LONGEST_STEP_SECONDS ? LONGEST_STEP_SECONDS : dt;
}

double forward_speed(double mps) { return mps > 0.0 ? mps : 0.0; }

}  // namespace

std::shared_ptr<LandscapeTravel> LandscapeTravel::create() {
    return std::shared_ptr<LandscapeTravel>(new LandscapeTravel());
}

Travel LandscapeTravel::update(const TravelInput& input) {
    std::lock_guard lock(mutex_);
    const double dt = step_seconds(state_.last_update_at, input.now);
    state_.last_update_at = input.now;
    const std::optional<double> previous = state_.last_distance_readout;
    state_.last_distance_readout = input.distance_meters;

    if (input.speed_mps) {
        const double v = forward_speed(*input.speed_mps);
        state_.meters += dt * v;
        return {state_.meters, v};
    }
    if (input.distance_meters) {
        // A readout that stays or goes back moves nothing and becomes the new reference.
        const double d = *input.distance_meters;
        if (previous && d > *previous) state_.meters += d - *previous;
        return {state_.meters, 0.0};
    }
    const double v = input.power_watts && *input.power_watts > 0.0 ? virtual_speed_mps(*input.power_watts) : 0.0;
    state_.meters += dt * v;
    return {state_.meters, v};
}

void LandscapeTravel::reset() {
    std::lock_guard lock(mutex_);
    state_ = State{};
}

}  // namespace landscape
