#pragma once
// A finished workout as a Training Center Database (TCX v2) document: one activity, one lap, one track and
// one trackpoint per recorded second, with heart rate, bike cadence, and power and run cadence in the
// ActivityExtension v2 block. Every inserted value is a fixed word, a date or a number, so nothing needs
// XML escaping.
#include <cstdint>
#include <string>
#include <vector>

#include "recording/workout_payload.hpp"

namespace tcx {

// Distance covered up to each sample, integrated from the samples' speeds: c[0] = 0,
// c[i] = c[i-1] + (t[i] - t[i-1]) * speed[i]. Neither the time step nor the speed is clamped.
std::vector<double> cumulative_distance(const std::vector<recording::WorkoutSample>& samples);

// Reads the payload's sport_type, elapsed_time and samples; `start` is the start in Unix seconds.
std::string encode(const recording::WorkoutPushPayload& payload, std::int64_t start);

}  // namespace tcx
