#pragma once
// The summary of a recording. Averages and maxima count only engine-running seconds (a treadmill paused
// mid-run would otherwise drag every average toward zero), unless no second had the engine running.
#include <cstdint>
#include <string>

#include "recording/recording_state.hpp"
#include "recording/workout_mode.hpp"

namespace recording {

struct WorkoutSummary {
    std::string mode;  // the mode's summary text
    std::int64_t elapsed_seconds = 0;
    std::int64_t engine_seconds = 0;
    double distance_meters = 0;  // one decimal
    double avg_speed_mps = 0;    // averages: two decimals, over values above 0
    double max_speed_mps = 0;
    double avg_power_watts = 0;
    double max_power_watts = 0;
    double avg_heart_rate_bpm = 0;
    double max_heart_rate_bpm = 0;
    double avg_cadence_rpm = 0;
    double avg_incline_percent = 0;  // over every counted second, zeros and descents included
    std::int64_t sample_count = 0;

    bool operator==(const WorkoutSummary&) const = default;
};

WorkoutSummary summarize(WorkoutMode mode, const State& state);

}  // namespace recording
