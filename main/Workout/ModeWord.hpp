#pragma once
#include <QString>

#include "recording/workout_mode.hpp"

// How a workout of a mode is called in a sentence: "run", "ride" or "mock swim".
inline QString modeWord(recording::WorkoutMode mode) {
    switch (mode) {
    case recording::WorkoutMode::Running: return QStringLiteral("run");
    case recording::WorkoutMode::Biking: return QStringLiteral("ride");
    case recording::WorkoutMode::MockSwim: return QStringLiteral("mock swim");
    }
    return {};
}
