#pragma once
// What the toolbar's popovers read and ask of the sensor store's workout session. The store's adapter
// implements it; tests replace it.
#include <QObject>
#include <memory>
#include <optional>

#include "plan/workout_plan.hpp"
#include "recording/workout_mode.hpp"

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
    // Any of the values above changed.
    void changed();
};
