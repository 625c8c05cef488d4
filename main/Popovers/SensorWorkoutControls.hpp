#pragma once
#include "Popovers/PopoverSeams.hpp"

class SensorStore;

// The popovers' view of the sensor store's workout session. Announces a change when a workout starts or
// stops, when its mode is known and when a plan is taken up or left; the readings' updates pass silently.
class SensorWorkoutControls final : public WorkoutControls {
    Q_OBJECT
public:
    explicit SensorWorkoutControls(SensorStore& store, QObject* parent = nullptr);

    bool workoutActive() const override;
    std::optional<recording::WorkoutMode> workoutMode() const override;
    bool followingPlan() const override;
    bool fits(const plan::WorkoutPlan& plan) const override;
    void startWorkout(recording::WorkoutMode mode) override;
    void startWorkout(std::shared_ptr<plan::WorkoutPlan> plan) override;
    void stopWorkout() override;
    void endPlan() override;

private:
    void snapshotChanged();

    SensorStore& store_;
    bool active_;
    std::optional<recording::WorkoutMode> mode_;
};
