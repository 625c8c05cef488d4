/*
 * Hands out callbacks that forward to the process-wide services. Each looks its service up when it
 * is called, so building the set creates none of them; `journal` keeps its null default.
 */
#include "SensorStore/WorkoutServices.hpp"

#include <QCoreApplication>

#include "Support/KeepAwake.hpp"
#include "Usage/Usage.hpp"
#include "Workout/StepChime.hpp"

WorkoutServices WorkoutServices::shared() {
    WorkoutServices s;
    s.keepAwake = [](bool running) { KeepAwake::shared().setWorkoutRunning(running); };
    s.workoutStarted = [] { Usage::shared().workoutStarted(); };
    s.workoutEnded = [](recording::WorkoutMode mode, bool plan, bool stepChime, double seconds) {
        Usage::shared().workoutEnded(mode, plan, stepChime, seconds);
    };
    s.ergWritten = [] { Usage::shared().ergWritten(); };
    s.gearingWritten = [] { Usage::shared().gearingWritten(); };
    s.chime = [] {
        // Created on the first play as a child of the application object, which must exist by
        // then.
        static StepChime* const chime = new StepChime(QCoreApplication::instance());
        chime->play();
    };
    return s;
}
