#pragma once
// What a workout tells the rest of the application: keeping the computer awake, the usage counts and the
// step chime. The running application hands the process-wide services; tests hand their own.
#include <functional>

#include "recording/workout_mode.hpp"

class WorkoutJournal;

struct WorkoutServices {
    std::function<void(bool running)> keepAwake;
    std::function<void()> workoutStarted;
    std::function<void(recording::WorkoutMode mode, bool plan, bool stepChime, double seconds)> workoutEnded;
    std::function<void()> ergWritten;
    std::function<void()> gearingWritten;
    std::function<void()> chime;
    // Where the running and the pending workout are kept on disk; none: they live in memory only.
    WorkoutJournal* journal = nullptr;

    // KeepAwake::shared(), Usage::shared() and the shipped step chime, each reached only when first used.
    static WorkoutServices shared();
};
