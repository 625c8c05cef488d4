/*
 * Opens and closes the workout popover and hands its requests on: free starts go through the start
 * confirmation, and creating a plan leaves as a signal. The shared plan section reports back by
 * signals too, which close the popover or bring it back.
 */
#include "Popovers/WorkoutPopover.hpp"

#include "Popovers/PlanSection.hpp"
#include "Popovers/PopoverSeams.hpp"
#include "Workout/StartConfirmation.hpp"

WorkoutPopover::WorkoutPopover(WorkoutControls& controls, StartConfirmation& confirmation, PlanSection& section,
                               QObject* parent)
    : QObject(parent), controls_(controls), confirmation_(confirmation), section_(section) {
    connect(&section, &PlanSection::planStarted, this, [this] { setShown(false); });
    connect(&section, &PlanSection::workoutPopoverClosing, this, [this] { setShown(false); });
    connect(&section, &PlanSection::workoutPopoverReopening, this, [this] { setShown(true); });
    connect(&controls, &WorkoutControls::changed, this, [this] {
        if (controls_.workoutActive()) setShown(false);
    });
}

void WorkoutPopover::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    emit shownChanged();
}

void WorkoutPopover::open() {
    section_.reload();
    setShown(true);
}

void WorkoutPopover::create() {
    setShown(false);
    emit createRequested();
}

void WorkoutPopover::startFree(recording::WorkoutMode mode) {
    // The callback captures the controls rather than this popover, so it relies only on the
    // controls still existing when the confirmation runs it.
    WorkoutControls& controls = controls_;
    confirmation_.request([&controls, mode] { controls.startWorkout(mode); });
    setShown(false);
}
