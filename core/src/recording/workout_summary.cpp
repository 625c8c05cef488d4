/*
 * Reduces a recording to one summary in two passes over its samples. The first finds out whether
 * the engine ever ran; the second feeds the counted seconds to one accumulator per metric. Times
 * and distance are taken from the last values in the state, not recomputed from the samples.
 */
#include "recording/workout_summary.hpp"

#include <algorithm>

#include "recording/mode_texts.hpp"
#include "util/rounding.hpp"

namespace recording {

namespace {

// The mean of the values above 0 (zeros, negatives and NaN skipped) and the largest value, from 0.
struct PositiveStats {
    double sum = 0;
    std::int64_t count = 0;
    double max = 0;

    void add(double value) noexcept {
        if (value > 0) {
            sum += value;
            ++count;
            max = std::max(max, value);
        }
    }
    // Testing the count first avoids 0/0 when no value was positive. Speeds of 0, 2 and 3 average
    // to 2.5, since the 0 is not counted.
    double average() const noexcept { return count == 0 ? 0.0 : rounding::to_decimals(sum / count, 2); }
};

}  // namespace

WorkoutSummary summarize(WorkoutMode mode, const State& state) {
    const auto& samples = state.samples;
    const bool any_engine = std::any_of(samples.begin(), samples.end(), [](const auto& s) { return s.engine; });

    PositiveStats speed, power, heart_rate, cadence;
    double incline_sum = 0;
    std::int64_t counted = 0;
    for (const WorkoutSample& sample : samples) {
        if (any_engine && !sample.engine) continue;
        speed.add(sample.speed_mps);
        power.add(sample.power_watts);
        heart_rate.add(sample.heart_rate_bpm);
        cadence.add(sample.cadence_rpm);
        // Incline bypasses PositiveStats because a descent is negative and must lower the mean.
        incline_sum += sample.incline_percent;
        ++counted;
    }

    // The sample count includes engine-off seconds skipped above, and the maxima stay unrounded.
    return WorkoutSummary{
        .mode = std::string(mode_texts(mode).summary_mode),
        .elapsed_seconds = state.last_elapsed_seconds,
        .engine_seconds = state.last_engine_seconds,
        .distance_meters = rounding::to_decimals(state.last_distance_meters, 1),
        .avg_speed_mps = speed.average(),
        .max_speed_mps = speed.max,
        .avg_power_watts = power.average(),
        .max_power_watts = power.max,
        .avg_heart_rate_bpm = heart_rate.average(),
        .max_heart_rate_bpm = heart_rate.max,
        .avg_cadence_rpm = cadence.average(),
        .avg_incline_percent = counted == 0 ? 0.0 : rounding::to_decimals(incline_sum / counted, 2),
        .sample_count = static_cast<std::int64_t>(samples.size()),
    };
}

}  // namespace recording
