#pragma once
// A finished ride made directly in the core's recording, a sample a second at a steady power.
#include <memory>
#include <string>

#include "recording/workout_recording.hpp"

inline std::shared_ptr<recording::WorkoutRecording> rideRecording(int seconds, const std::string& id,
                                                                  double watts = 200) {
    auto recording = recording::WorkoutRecording::create(recording::WorkoutMode::Biking, 1'765'000'000.0, 0, id);
    for (int t = 0; t < seconds; ++t) {
        recording::SampleInput input;
        input.elapsed_seconds = t;
        input.engine_seconds = t;
        input.power_watts = watts;
        input.engine_running = true;
        recording->append(input);
    }
    return recording;
}
