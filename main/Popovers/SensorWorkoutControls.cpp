/*
 * Adapts the sensor store to the interface the popovers use: questions and commands go straight to
 * the store, and two of its signals are narrowed into the one changed signal. The stored active
 * flag and mode serve only to compare one snapshot with the next; the getters read the store
 * itself.
 */
#include "Popovers/SensorWorkoutControls.hpp"

#include "SensorStore/SensorStore.hpp"

SensorWorkoutControls::SensorWorkoutControls(SensorStore& store, QObject* parent)
    : WorkoutControls(parent),
      store_(store),
      active_(store.snapshot().workoutActive),
      mode_(store.snapshot().workoutMode) {
    connect(&store, &SensorStore::snapshotChanged, this, &SensorWorkoutControls::snapshotChanged);
    // Forwarded without a comparison, since the filter below looks only at the active flag and the
    // mode.
    connect(&store, &SensorStore::planChanged, this, &WorkoutControls::changed);
}

void SensorWorkoutControls::snapshotChanged() {
    const SensorSnapshot& snapshot = store_.snapshot();
    if (snapshot.workoutActive == active_ && snapshot.workoutMode == mode_) return;
    // Stored before the signal goes out, so a slot that leads back here compares against the new
    // values.
    active_ = snapshot.workoutActive;
    mode_ = snapshot.workoutMode;
    emit changed();
}

bool SensorWorkoutControls::workoutActive() const { return store_.snapshot().workoutActive; }
std::optional<recording::WorkoutMode> SensorWorkoutControls::workoutMode() const {
    return store_.snapshot().workoutMode;
}
bool SensorWorkoutControls::followingPlan() const { return store_.followingPlan(); }
bool SensorWorkoutControls::fits(const plan::WorkoutPlan& plan) const { return store_.fits(plan); }
void SensorWorkoutControls::startWorkout(recording::WorkoutMode mode) { store_.startWorkout(mode); }
void SensorWorkoutControls::startWorkout(std::shared_ptr<plan::WorkoutPlan> plan) { store_.startWorkout(plan); }
void SensorWorkoutControls::stopWorkout() { store_.stopWorkout(); }
void SensorWorkoutControls::endPlan() { store_.endPlan(); }
