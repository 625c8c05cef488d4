// Notification routing: every value read or notified reaches the equipment log, the ERG status or the live
// snapshot from here.
#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"
#include "distance/distance_tracker.hpp"
#include "equipment/equipment_log.hpp"
#include "smoothing/power_smoother.hpp"

namespace {

// Takes each value from a Bluetooth link and routes it by its characteristic to the equipment log,
// the control and status handlers, or the live snapshot. valueUpdated queues the work, and consume
// decodes sensor data and passes it to the setters. Each setter stores the value, marks it as
// present and notes its time in a last-seen field. expireQuietReadings later uses those times to
// turn a silent sensor's value into 0. Beside the setters, consume tells the equipment log which
// device supplied which role.
constexpr double kFootpodYieldsSeconds = 3.0;
// A reading older than this is no longer what is happening: it reads 0 from the next readout refresh on.
constexpr double kReadingExpirySeconds = 3.0;

// The pointer handed over belongs to the byte array, so keep the array alive and unchanged while
// the packet is in use.
decode::Packet packetOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

const char* fieldName(equipment::DeviceInfoField field) {
    switch (field) {
    case equipment::DeviceInfoField::Manufacturer: return "manufacturer";
    case equipment::DeviceInfoField::Model: return "model";
    case equipment::DeviceInfoField::Firmware: return "firmware";
    case equipment::DeviceInfoField::Hardware: return "hardware";
    case equipment::DeviceInfoField::Software: return "software";
    }
    return "";
}

}  // namespace

// An error is only logged; if a value came with it, the value is still processed.
void SensorStore::valueUpdated(const GattRef& ref, const std::optional<QByteArray>& value,
                               const std::optional<BleError>& error) {
    if (error) {
        appWarn("ble", QStringLiteral("%1 update failed: %2").arg(ref.characteristic.text(), radioText(error->description)));
    }
    if (!value) return;
    // The reference and the bytes are captured by copy, because the caller's arguments may be gone
    // when the posted work runs.
    post([this, ref, bytes = *value] {
        if (BLEUUID::deviceInfoField(ref.characteristic)) deviceInfoRead(ref.device, ref.characteristic, bytes);
        else if (ref.characteristic == BLEUUID::fitnessMachineControlPoint) handleControlResponse(bytes, ref.device);
        else if (ref.characteristic == BLEUUID::fitnessMachineStatus) handleMachineStatus(bytes, ref.device);
        else if (ref.characteristic == BLEUUID::zwiftAsync) consumeRideControls(bytes, ref.device);
        else consume(bytes, ref.characteristic, ref.device);
    });
}

void SensorStore::deviceInfoRead(const DeviceId& id, const BleUuid& characteristic, const QByteArray& bytes) {
    // Dereferenced without a check: call this only for a characteristic that deviceInfoField
    // recognises, as valueUpdated does.
    const equipment::DeviceInfoField field = *BLEUUID::deviceInfoField(characteristic);
    equipment_->device_info(id.toStdString(), field, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    appInfo("ble", QStringLiteral("%1: %2 \"%3\"")
                       .arg(nameOr(id, QStringLiteral("sensor")), QString::fromLatin1(fieldName(field)), radioText(bytes)));
    refreshDevices();
}

void SensorStore::consume(const QByteArray& bytes, const BleUuid& characteristic, const DeviceId& id) {
    // A device the rider let go (its link still waiting for the ERG Stop, or a notification already queued)
    // says nothing about the workout any more.
    if (!connectedIDs_.contains(id)) return;
    using equipment::EquipmentRole;
    const double at = now();
    const std::string key = id.toStdString();
    // Credits this device with a role, using one timestamp for the whole message.
    const auto reading = [&](EquipmentRole role) { equipment_->reading(key, role, at); };
    const decode::Packet packet = packetOf(bytes);
    const auto setCadenceRead = [&](double rpm) {
        setCadence(rpm);
        reading(EquipmentRole::Cadence);
    };

    if (characteristic == BLEUUID::treadmillData) {
        const auto decoded = decode::decode_treadmill_data(packet);
        if (!decoded) return;
        lastTelemetry_ = now();
        lastTreadmillData_ = now();
        // A message without a speed counts as standing still, and still renews the time of the
        // last speed.
        setSpeed(decoded->speed_mps.value_or(0.0));
        setSnapshotField(&SensorSnapshot::inclinePercent, decoded->incline_percent.value_or(0.0));
        setSnapshotField(&SensorSnapshot::hasIncline, true);
        // Must follow setSpeed, since trackDistance reads the speed back from the snapshot.
        trackDistance(decoded->distance_meters);
        reading(EquipmentRole::Speed);
        reading(EquipmentRole::Incline);
        if (decoded->distance_meters) reading(EquipmentRole::Distance);
        // A zero power or heart rate from the treadmill is passed over, so it cannot overwrite the
        // value of a separate power meter or strap.
        if (decoded->power_watts && *decoded->power_watts != 0) {
            setPower(*decoded->power_watts);
            reading(EquipmentRole::Power);
        }
        if (decoded->heart_rate_bpm && *decoded->heart_rate_bpm != 0) {
            setHeartRate(*decoded->heart_rate_bpm);
            reading(EquipmentRole::HeartRate);
        }
    } else if (characteristic == BLEUUID::indoorBikeData) {
        const auto decoded = decode::decode_indoor_bike_data(packet);
        if (!decoded) return;
        lastTelemetry_ = now();
        // The trainer's speed is kept apart from the snapshot's pace and adds no distance here.
        trainerSpeedMps_ = decoded->speed_mps;
        if (!snapshot_.workoutActive) updateGearing(false);  // during a workout the tick does this
        // Unlike on the treadmill, zero watts is accepted here: it shows that the rider has
        // stopped pedalling, and engineIsRunning relies on it.
        if (decoded->power_watts) {
            setPower(*decoded->power_watts);
            reading(EquipmentRole::Power);
        }
        if (decoded->cadence_rpm) setCadenceRead(*decoded->cadence_rpm);
        if (decoded->heart_rate_bpm && *decoded->heart_rate_bpm != 0) {
            setHeartRate(*decoded->heart_rate_bpm);
            reading(EquipmentRole::HeartRate);
        }
    } else if (characteristic == BLEUUID::runningMeasurement) {
        const auto decoded = decode::decode_running_speed_cadence(packet);
        if (!decoded) return;
        lastTelemetry_ = now();
        // Cadence is taken before the treadmill check below, so the footpod supplies it even when
        // its pace is ignored. A zero is skipped, and the shown cadence falls to 0 through
        // expireQuietReadings unless another source renews it.
        if (decoded->cadence_spm != 0) setCadenceRead(decoded->cadence_spm);
        // With treadmill data last seen at 10.0 s, a footpod message at 12.9 s is ignored and one
        // at 13.0 s is used. This stops two sources from driving pace and distance in turn.
        if (lastTreadmillData_ && now() - *lastTreadmillData_ < kFootpodYieldsSeconds) {
            if (!loggedFootpodSkip_) {
                loggedFootpodSkip_ = true;
                appInfo("ble", QStringLiteral("Treadmill data present: footpod pace and distance ignored, cadence kept"));
            }
            return;
        }
        setSpeed(decoded->speed_mps);
        trackDistance(decoded->distance_meters);
        reading(EquipmentRole::Footpod);
    } else if (characteristic == BLEUUID::heartRateMeasurement) {
        const auto decoded = decode::decode_heart_rate(packet);
        if (!decoded) return;
        lastTelemetry_ = now();
        setHeartRate(decoded->bpm);
        reading(EquipmentRole::HeartRate);
    } else if (characteristic == BLEUUID::cyclingPowerMeasurement) {
        const auto decoded = decode::decode_cycling_power(packet);
        if (!decoded) return;
        lastTelemetry_ = now();
        setPower(decoded->power_watts);
        reading(EquipmentRole::Power);
    } else if (characteristic == BLEUUID::cyclingSpeedMeasurement) {
        // Crank data arrives as running totals, so a rate needs an earlier message to compare
        // with. Each device has its own history, created empty on first use, so two sensors cannot
        // mix their counts.
        const auto decoded = decode::decode_cycling_cadence(packet, crankHistories_[id]);
        if (!decoded) return;
        lastTelemetry_ = now();
        if (decoded->cadence_rpm && *decoded->cadence_rpm != 0) setCadenceRead(*decoded->cadence_rpm);
    }
}

// Keeps the raw watts, which the recording and the engine test use, apart from the smoothed figure
// for display.
void SensorStore::setPower(double watts) {
    setSnapshotField(&SensorSnapshot::powerWatts, watts);
    setSnapshotField(&SensorSnapshot::hasPower, true);
    lastPower_ = now();
    powerSmoother_->add(now(), watts);
    setSnapshotField(&SensorSnapshot::powerDisplayWatts, powerSmoother_->watts(now()));
}

void SensorStore::setCadence(double rpm) {
    setSnapshotField(&SensorSnapshot::cadenceRPM, rpm);
    setSnapshotField(&SensorSnapshot::hasCadence, true);
    lastCadence_ = now();
}

void SensorStore::setSpeed(double mps) {
    setSnapshotField(&SensorSnapshot::speedMps, mps);
    setSnapshotField(&SensorSnapshot::hasPace, true);
    lastSpeed_ = now();
}

void SensorStore::setHeartRate(double bpm) {
    setSnapshotField(&SensorSnapshot::heartRateBPM, bpm);
    setSnapshotField(&SensorSnapshot::hasHeartRate, true);
    lastHeartRate_ = now();
}

// A value last seen at 10.0 s still stands at 13.0 s and becomes 0 after that. Clearing the
// last-seen time makes this happen once per silence, and for power it also tells updatePlan that
// the meter is quiet. The presence flags stay set, so the recording gets a 0 and not a gap.
void SensorStore::expireQuietReadings() {
    const double at = now();
    const auto expire = [at](std::optional<double>& last) {
        if (!last || at - *last <= kReadingExpirySeconds) return false;
        last.reset();
        return true;
    };
    if (expire(lastPower_)) setSnapshotField(&SensorSnapshot::powerWatts, 0.0);
    if (expire(lastCadence_)) setSnapshotField(&SensorSnapshot::cadenceRPM, 0.0);
    if (expire(lastSpeed_)) setSnapshotField(&SensorSnapshot::speedMps, 0.0);
    if (expire(lastHeartRate_)) setSnapshotField(&SensorSnapshot::heartRateBPM, 0.0);
}

// Hands the tracker the current speed along with the machine's own total, which may be absent;
// from_machine tells the readout where the result came from.
void SensorStore::trackDistance(std::optional<double> machineMeters) {
    const distance::DistanceReading r = distance_->track(now(), snapshot_.speedMps, machineMeters);
    setSnapshotField(&SensorSnapshot::distanceMeters, r.meters);
    setSnapshotField(&SensorSnapshot::distanceFromMachine, r.from_machine);
    setSnapshotField(&SensorSnapshot::hasDistance, true);
}
