/*
 * Keeps one distance readout from two sources. Each packet advances the speed integral, but a
 * machine total, when present, decides the readout as banked metres plus the progress since the
 * stretch's base. A counter that goes back or a lost link closes the stretch by banking its
 * progress, and the next total opens a new one. One mutex guards the state shared by these calls.
 */
#include "distance/distance_tracker.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "logging/logging.hpp"
#include "text/decimal.hpp"
#include "util/rounding.hpp"

namespace distance {

// The constructor is private, so std::make_shared could not reach it.
std::shared_ptr<DistanceTracker> DistanceTracker::create() {
    return std::shared_ptr<DistanceTracker>(new DistanceTracker());
}

void DistanceTracker::start_workout() {
    std::lock_guard lock(mutex_);
    state_.machine_base.reset();
    state_.integrated_meters = 0.0;
    state_.banked_meters = 0.0;
    state_.shown_meters = 0.0;
    // A counter that restarts with the workout must not bank the total from before it, and the first packet
    // must not integrate speed over the time before it.
    state_.last_machine_meters.reset();
    state_.last_packet_at.reset();
}

DistanceReading DistanceTracker::track(double now, double speed_mps, std::optional<double> machine_meters) {
    std::lock_guard lock(mutex_);
    // The first packet after a start or link loss only sets the time. After that, 3 m/s over 2 s
    // adds 6 m, also when the packet carries a machine total.
    if (state_.last_packet_at) state_.integrated_meters += speed_mps * (now - *state_.last_packet_at);
    state_.last_packet_at = now;

    if (!machine_meters) {
        state_.shown_meters = state_.banked_meters + state_.integrated_meters;
        return {state_.shown_meters, false};
    }

    const double m = *machine_meters;
    // The first total of a stretch becomes its own base, so it adds nothing to the readout by
    // itself.
    const double start = state_.machine_base.value_or(m);
    double readout = 0.0;
    if (state_.last_machine_meters && m < *state_.last_machine_meters) {
        const double previous = *state_.last_machine_meters;
        // With base 100, a drop from 500 to 20 banks 400 and shows 400. The base is now 20, so a
        // following total of 50 shows 400 + 50 - 20 = 430.
        state_.banked_meters += previous - start;
        state_.machine_base = m;
        readout = state_.banked_meters;
        logging::log_with(logging::LogLevel::Warn, "pedalwick::distance", [&] {
            return fmt::format("Treadmill distance counter went back from {} m to {} m; carrying {} m",
                               text::plain_decimal(previous), text::plain_decimal(m),
                               rounding::to_int<std::int64_t>(state_.banked_meters));
        });
    } else {
        state_.machine_base = start;
        readout = state_.banked_meters + m - start;
    }
    state_.last_machine_meters = m;
    state_.shown_meters = readout;
    return {readout, true};
}

double DistanceTracker::link_lost(bool workout_active) {
    std::lock_guard lock(mutex_);
    state_.last_packet_at.reset();
    if (workout_active) {
        // The finished stretch must be banked before its base and last total are cleared below.
        // The readout itself stays as last shown during a workout.
        if (state_.last_machine_meters && state_.machine_base) {
            state_.banked_meters += *state_.last_machine_meters - *state_.machine_base;
        }
    } else {
        state_.shown_meters = 0.0;
        state_.banked_meters = 0.0;
        state_.integrated_meters = 0.0;
    }
    state_.machine_base.reset();
    state_.last_machine_meters.reset();
    return state_.shown_meters;
}

void DistanceTracker::end_workout() {}

State DistanceTracker::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

}  // namespace distance
