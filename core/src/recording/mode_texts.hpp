#pragma once
// How each workout mode is named in the summary, to the training service and as the activity's title.
#include <string_view>

#include "recording/workout_mode.hpp"

namespace recording {

struct ModeTexts {
    std::string_view summary_mode;   // "running", "biking", "mock_swim"
    std::string_view sport_type;     // the training service's sport: "Run", "VirtualRide", "Workout"
    std::string_view activity_name;  // "Treadmill run", "Indoor ride", "Mock swim"
};

// A mock swim (band work with only a heart-rate strap) goes out as the generic sport "Workout", so it never
// counts as real swim pace or distance while its heart rate still gives a training load.
constexpr ModeTexts mode_texts(WorkoutMode mode) noexcept {
    switch (mode) {
        case WorkoutMode::Running: return {"running", "Run", "Treadmill run"};
        case WorkoutMode::Biking: return {"biking", "VirtualRide", "Indoor ride"};
        case WorkoutMode::MockSwim: return {"mock_swim", "Workout", "Mock swim"};
    }
    return {"mock_swim", "Workout", "Mock swim"};
}

}  // namespace recording
