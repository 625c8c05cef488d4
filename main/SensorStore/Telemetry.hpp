#pragma once
// The readings: every notification of a sensor or a machine goes through the core's decoders into the live
// snapshot (power, cadence, speed, incline, heart rate, distance), is counted in the equipment log, and reads 0
// once it is more than 3 s old. Main thread only.
#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

#include "Bluetooth/BleTypes.hpp"
#include "SensorStore/PostedTasks.hpp"
#include "Support/Clock.hpp"
#include "decode/measurements.hpp"

class LiveSnapshot;
namespace distance {
class DistanceTracker;
}
namespace equipment {
class EquipmentLog;
}
namespace smoothing {
class PowerSmoother;
}

class Telemetry {
public:
    struct Hooks {
        // The device is still ours: a device let go says nothing about the workout any more.
        std::function<bool(const DeviceId&)> isConnected;
        // Indoor bike data arrived while no workout runs (during a workout the tick follows the trainer).
        std::function<void()> bikeDataWhileIdle;
    };
    Telemetry(LiveSnapshot& snapshot, const Clock& clock, Scheduler& scheduler,
              std::shared_ptr<equipment::EquipmentLog> equipment, Hooks hooks);
    ~Telemetry();

    // A notification on a measurement characteristic.
    void consume(const QByteArray& bytes, const BleUuid& characteristic, const DeviceId& id);
    // A link ended: every reading is gone (the distance of a running workout stays).
    void reset();
    // A link came up: the device's crank history starts afresh.
    void linkOpened(const DeviceId& id) { crankHistories_.remove(id); }
    void startWorkout();
    void endWorkout();

    // When any reading last arrived.
    const std::optional<double>& lastTelemetry() const { return lastTelemetry_; }
    // A power reading arrived within the last 3 s.
    bool powerFresh() const { return lastPower_.has_value(); }
    // The trainer's own speed, from its last indoor bike data.
    const std::optional<double>& trainerSpeedMps() const { return trainerSpeedMps_; }

private:
    double now() const { return clock_.monotonicSeconds(); }
    void refreshReadouts();
    void setPower(double watts);
    void setCadence(double rpm);
    void setSpeed(double mps);
    void setHeartRate(double bpm);
    // Values last set more than 3 s ago become 0.
    void expireQuietReadings();
    void trackDistance(std::optional<double> machineMeters);

    LiveSnapshot& snapshot_;
    const Clock& clock_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    Hooks hooks_;
    std::shared_ptr<smoothing::PowerSmoother> powerSmoother_;
    std::shared_ptr<distance::DistanceTracker> distance_;

    // A power, cadence, speed or heart rate set more than 3 s ago reads 0 (its flag stays).
    std::optional<double> lastPower_;
    std::optional<double> lastCadence_;
    std::optional<double> lastSpeed_;
    std::optional<double> lastHeartRate_;
    std::optional<double> lastTelemetry_;
    std::optional<double> lastTreadmillData_;
    std::optional<double> trainerSpeedMps_;
    bool loggedFootpodSkip_ = false;
    QHash<DeviceId, decode::CrankHistory> crankHistories_;

    PostedTasks tasks_;
    ScheduledTask readoutTimer_;
};
