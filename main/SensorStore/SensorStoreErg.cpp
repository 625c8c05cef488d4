// Trainer ERG control from the store's side: who decides each write (the plan's driver, the manual switch and
// ± buttons, the releases of the workout and the plan), carried out by the ERG control.
#include "SensorStore/SensorStore.hpp"
#include "Workout/ErgControl.hpp"
#include "plan/workout_plan.hpp"

bool SensorStore::bikeWorkoutRunning() const {
    return snapshot_.workoutActive && snapshot_.workoutMode == recording::WorkoutMode::Biking;
}

void SensorStore::requestErgControl() { erg_->requestControl(); }

void SensorStore::apply(const plan::ErgAction& action) { erg_->apply(action); }

// The plan's hold is released with the reason; a manual hold is stopped and shows the same reason.
void SensorStore::releaseErg(const QString& reason) {
    apply(planErg_->release(reason.toStdString()));
    if (erg_->engaged()) {
        erg_->stopErg();
        erg_->setStatus(reason);
    }
}

void SensorStore::toggleErgEngaged() {
    if (!bikeWorkoutRunning()) return;
    if (!session_.plan) {
        erg_->toggleManual();
        return;
    }
    const bool engaged = erg_->engaged();
    // Engaged: pause; not engaged: hold, even through a free-ride step.
    session_.ergManualOverride = !engaged;
    if (!engaged) requestErgControl();
    applyPlanErgNow();
}

void SensorStore::adjustErgTarget(int delta) {
    if (!erg_->engaged()) return;
    if (!session_.plan) {
        erg_->adjustManual(delta);
        return;
    }
    setErgOffset(planErg_->adjust_offset(delta));
    applyPlanErgNow();
}
