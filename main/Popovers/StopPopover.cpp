/*
 * Holds the stop popover's state: its titles and visibility flags are worked out from the workout
 * controls on each read, and one workoutChanged signal makes the view read them all again. A plan
 * start, finishing, ending the plan and the end of the workout all come down to setShown(false),
 * which ignores a repeat.
 */
#include "Popovers/StopPopover.hpp"

#include "Popovers/PlanSection.hpp"
#include "Popovers/PopoverSeams.hpp"
#include "Popovers/PopoverTexts.hpp"

StopPopover::StopPopover(WorkoutControls& controls, PlanSection& section, QObject* parent)
    : QObject(parent), controls_(controls), section_(section) {
    connect(&section, &PlanSection::planStarted, this, [this] { setShown(false); });
    connect(&controls, &WorkoutControls::changed, this, [this] {
        emit workoutChanged();
        if (!controls_.workoutActive()) setShown(false);
    });
}

void StopPopover::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    emit shownChanged();
}

bool StopPopover::showEndPlan() const { return controls_.followingPlan(); }

QString StopPopover::endPlanTitle() const {
    return controls_.workoutMode() == recording::WorkoutMode::Running ? PopoverTexts::endPlanRun
                                                                       : PopoverTexts::endPlanRide;
}

// Without a workout the mode is absent, which compares unequal to MockSwim, so the section counts
// as shown.
bool StopPopover::showPlanSection() const { return controls_.workoutMode() != recording::WorkoutMode::MockSwim; }

QString StopPopover::sectionHeading() const {
    return controls_.followingPlan() ? PopoverTexts::switchPlan : PopoverTexts::startAPlan;
}

void StopPopover::open() {
    section_.reload();
    setShown(true);
}

void StopPopover::finish() {
    setShown(false);
    controls_.stopWorkout();
}

void StopPopover::endPlan() {
    controls_.endPlan();
    setShown(false);
}
