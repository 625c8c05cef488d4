#pragma once
// The one SensorSnapshot the store publishes. The parts that read the radio, run the workout and follow the
// plan write their fields here; every field that changes is announced once, whichever part wrote it.
#include <QObject>
#include <type_traits>
#include <utility>

#include "SensorStore/SensorSnapshot.hpp"

class LiveSnapshot final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const SensorSnapshot& value() const { return value_; }
    bool workoutActive() const { return value_.workoutActive; }
    bool bikeWorkoutRunning() const {
        return value_.workoutActive && value_.workoutMode == recording::WorkoutMode::Biking;
    }

    template <typename T>
    void set(T SensorSnapshot::*field, T value) {
        if (value_.*field == value) return;
        value_.*field = std::move(value);
        emit changed();
        if constexpr (std::is_same_v<T, bool>) {
            if (field == &SensorSnapshot::workoutActive) emit workoutActiveChanged();
        }
    }

signals:
    void changed();
    void workoutActiveChanged();

private:
    SensorSnapshot value_;
};
