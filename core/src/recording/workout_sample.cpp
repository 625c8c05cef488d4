/*
 * Turns one reading of the live state into a stored second: the elapsed time becomes a whole
 * number through the rounding helper, and a metric without a value becomes 0.0.
 */
#include "recording/workout_sample.hpp"

#include "util/rounding.hpp"

namespace recording {

WorkoutSample sample_from(const SampleInput& input) noexcept {
    return WorkoutSample{
        .t = rounding::to_int<std::int64_t>(input.elapsed_seconds),
        .speed_mps = input.speed_mps.value_or(0.0),
        .power_watts = input.power_watts.value_or(0.0),
        .heart_rate_bpm = input.heart_rate_bpm.value_or(0.0),
        .cadence_rpm = input.cadence_rpm.value_or(0.0),
        .incline_percent = input.incline_percent.value_or(0.0),
        .engine = input.engine_running,
    };
}

}  // namespace recording
