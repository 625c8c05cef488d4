/*
 * Builds the toolbar's popovers around one shared plan section and connects them to each other:
 * requests to create or edit a plan open the creator, and the workout controls' broad changed
 * signal is reduced to workoutActiveChanged.
 */
#include "Popovers/ToolbarPopovers.hpp"

#include "Popovers/PopoverSeams.hpp"

// Members are initialised in the order the class declares them. The confirmation and the section
// must stay declared before the popovers that keep references to them.
ToolbarPopovers::ToolbarPopovers(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      controls_(dependencies.controls),
      workoutActive_(dependencies.controls.workoutActive()),
      confirmation_(dependencies.workout, dependencies.account),
      creatorConfirmation_(dependencies.workout, dependencies.account),
      section_({dependencies.controls, confirmation_, dependencies.settings, {}, {}}),
      workout_(dependencies.controls, confirmation_, section_),
      stop_(dependencies.controls, section_),
      removed_(dependencies.layout),
      extras_(dependencies.extras),
      creator_(dependencies.controls, creatorConfirmation_) {
    connect(&creatorConfirmation_, &StartConfirmation::pushRequested, &confirmation_, &StartConfirmation::pushRequested);
    connect(&workout_, &WorkoutPopover::createRequested, &creator_, [this] { creator_.show(); });
    connect(&section_, &PlanSection::editRequested, &creator_, [this](const QString& path) { creator_.show(path); });
    connect(&controls_, &WorkoutControls::changed, this, [this] {
        // A change of mode or plan also arrives here; only a flip of the active flag is passed on.
        if (controls_.workoutActive() == workoutActive_) return;
        workoutActive_ = controls_.workoutActive();
        emit workoutActiveChanged();
    });
}

bool ToolbarPopovers::workoutActive() const { return workoutActive_; }
