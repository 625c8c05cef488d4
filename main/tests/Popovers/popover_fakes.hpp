/*
 * Logs the session calls made by the popovers and keeps just enough state to answer their
 * questions. The optional mode alone decides whether a workout runs. Starting by either overload
 * clears the pending id, and stopping sets it. Starting, stopping and ending a plan emit changed()
 * last, so a listener that reads back sees the new state.
 */
#pragma once
// A stand-in for the sensor store's workout session, as the popovers see it.
#include <QStringList>

#include "Popovers/PopoverSeams.hpp"
#include "Support/QuitSeams.hpp"

class FakeControls : public WorkoutControls, public WorkoutQuitState {
public:
    std::optional<recording::WorkoutMode> mode;
    std::shared_ptr<plan::WorkoutPlan> followed;
    std::optional<QString> pending;
    QStringList calls;

    bool workoutActive() const override { return mode.has_value(); }
    std::optional<recording::WorkoutMode> workoutMode() const override { return mode; }
    bool followingPlan() const override { return followed != nullptr; }
    // Without a workout any plan fits. A mock swim matches neither pair below, so it refuses every
    // plan.
    bool fits(const plan::WorkoutPlan& plan) const override {
        if (!mode) return true;
        return (*mode == recording::WorkoutMode::Biking && plan.sport() == plan::PlanSport::Bike) ||
               (*mode == recording::WorkoutMode::Running && plan.sport() == plan::PlanSport::Run);
    }
    void startWorkout(recording::WorkoutMode m) override {
        calls << QStringLiteral("start %1").arg(int(m));
        mode = m;
        followed = nullptr;
        pending.reset();
        emit changed();
    }
    void startWorkout(std::shared_ptr<plan::WorkoutPlan> plan) override {
        calls << QStringLiteral("plan ") + QString::fromStdString(plan->name());
        // A running workout keeps its mode, whatever the plan's sport.
        if (!mode) mode = plan->sport() == plan::PlanSport::Bike ? recording::WorkoutMode::Biking
                                                                 : recording::WorkoutMode::Running;
        // Moved only after the name and sport are read, since the move leaves plan null.
        followed = std::move(plan);
        pending.reset();
        emit changed();
    }
    void stopWorkout() override {
        calls << QStringLiteral("stop");
        mode.reset();
        followed = nullptr;
        pending = QStringLiteral("w-1");
        emit changed();
    }
    void endPlan() override {
        calls << QStringLiteral("end plan");
        followed = nullptr;
        emit changed();
    }

    // WorkoutQuitState
    bool workoutRunning() const override { return workoutActive(); }
    std::optional<QString> pendingWorkoutId() const override { return pending; }
    // Neither logged nor signalled.
    void discardWorkout() override { pending.reset(); }
};
