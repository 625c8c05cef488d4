#pragma once
// What the toolbar's popovers read and ask of the stores. The stores' adapters implement them; tests replace
// them. Each announces every change of what it reports with `changed`.
#include <QObject>
#include <memory>
#include <optional>

#include "Extras/ExtraPanelID.hpp"
#include "plan/workout_plan.hpp"
#include "recording/workout_mode.hpp"

// The sensor store's workout session.
class WorkoutControls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool workoutActive() const = 0;
    // Absent without a workout.
    virtual std::optional<recording::WorkoutMode> workoutMode() const = 0;
    virtual bool followingPlan() const = 0;
    // No workout runs, or the running one is of the plan's sport (never a mock swim).
    virtual bool fits(const plan::WorkoutPlan& plan) const = 0;
    virtual void startWorkout(recording::WorkoutMode mode) = 0;
    virtual void startWorkout(std::shared_ptr<plan::WorkoutPlan> plan) = 0;
    virtual void stopWorkout() = 0;
    virtual void endPlan() = 0;

signals:
    void changed();
};

// The extras store: which extra panels are shown.
class ExtraPanelsSwitch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isShown(ExtraPanelID id) const = 0;
    // Shows a hidden panel, hides a shown one.
    virtual void toggle(ExtraPanelID id) = 0;

signals:
    void changed();
};
