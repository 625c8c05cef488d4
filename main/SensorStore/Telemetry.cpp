// The readings: decoding, the snapshot's reading fields, their expiry and the distance.
#include "SensorStore/Telemetry.hpp"

#include "SensorStore/GattIds.hpp"
#include "SensorStore/LiveSnapshot.hpp"
#include "Support/AppLog.hpp"
#include "distance/distance_tracker.hpp"
#include "equipment/equipment_log.hpp"
#include "smoothing/power_smoother.hpp"

namespace {

// Expiry is checked only at this pace, so a reading gone quiet drops to 0 between 3 s and about
// 3.5 s after it was last set.
constexpr double kReadoutSeconds = 0.5;
constexpr double kFootpodYieldsSeconds = 3.0;
// A reading older than this is no longer what is happening: it reads 0 from the next readout refresh on.
constexpr double kReadingExpirySeconds = 3.0;

// QByteArray holds plain char while the decoders read unsigned bytes, hence the cast. The packet
// is used only inside consume(), while the bytes are still alive.
decode::Packet packetOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

}  // namespace

Telemetry::Telemetry(LiveSnapshot& snapshot, const Clock& clock, Scheduler& scheduler,
                     std::shared_ptr<equipment::EquipmentLog> equipment, Hooks hooks)
    : snapshot_(snapshot),
      clock_(clock),
      equipment_(std::move(equipment)),
      hooks_(std::move(hooks)),
      powerSmoother_(smoothing::PowerSmoother::create()),
      distance_(distance::DistanceTracker::create()),
      tasks_(scheduler) {
    // The timer only posts; the refresh itself runs from tasks_. The timer and tasks_ are the last
    // members declared, so they are destroyed before the fields a refresh touches.
    readoutTimer_ = scheduler.every(kReadoutSeconds, [this] { tasks_.post([this] { refreshReadouts(); }); });
}

Telemetry::~Telemetry() = default;

void Telemetry::refreshReadouts() {
    // The smoothed figure depends on the time asked for, so it is read again even when no packet
    // came. Expiry zeroes powerWatts only; this value keeps coming from the smoother.
    if (snapshot_.value().hasPower) snapshot_.set(&SensorSnapshot::powerDisplayWatts, powerSmoother_->watts(now()));
    expireQuietReadings();
}

void Telemetry::reset() {
    // A cleared flag means there is no such reading at all. A sensor that merely went quiet keeps
    // its flag and reads 0 instead.
    for (bool SensorSnapshot::*flag : {&SensorSnapshot::hasPace, &SensorSnapshot::hasIncline, &SensorSnapshot::hasPower,
                                       &SensorSnapshot::hasCadence, &SensorSnapshot::hasHeartRate, &SensorSnapshot::hasDistance}) {
        snapshot_.set(flag, false);
    }
    for (double SensorSnapshot::*reading : {&SensorSnapshot::speedMps, &SensorSnapshot::inclinePercent,
                                            &SensorSnapshot::powerWatts, &SensorSnapshot::powerDisplayWatts}) {
        snapshot_.set(reading, 0.0);
    }
    powerSmoother_->reset();
    snapshot_.set(&SensorSnapshot::cadenceRPM, 0.0);
    snapshot_.set(&SensorSnapshot::heartRateBPM, 0.0);
    // With the times gone the next refresh has nothing to expire, and powerFresh() turns false at
    // once.
    lastPower_.reset();
    lastCadence_.reset();
    lastSpeed_.reset();
    lastHeartRate_.reset();
    snapshot_.set(&SensorSnapshot::distanceMeters, distance_->link_lost(snapshot_.workoutActive()));
    lastTelemetry_.reset();
}

void Telemetry::startWorkout() {
    distance_->start_workout();
    // Shown at once, so the figure from before the start does not stand until the next
    // notification.
    snapshot_.set(&SensorSnapshot::distanceMeters, 0.0);
}

void Telemetry::endWorkout() { distance_->end_workout(); }

// Picks the decoder by characteristic. A packet that does not decode returns before anything is
// set, so the readings and lastTelemetry_ stay as they were; a characteristic not listed here is
// ignored.
void Telemetry::consume(const QByteArray& bytes, const BleUuid& characteristic, const DeviceId& id) {
    // A device the rider let go (its link still waiting for the ERG Stop, or a notification already queued)
    // says nothing about the workout any more.
    if (!hooks_.isConnected(id)) return;
    using equipment::EquipmentRole;
    // One time for the equipment log, shared by the up to five roles a single treadmill packet can
    // fill.
    const double at = now();
    const std::string key = id.toStdString();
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
        // Starts the 3 s during which a footpod's speed and distance give way to the treadmill.
        lastTreadmillData_ = now();
        // Must come before trackDistance(), which reads the speed back from the snapshot. A packet
        // without a speed counts as standing still.
        setSpeed(decoded->speed_mps.value_or(0.0));
        snapshot_.set(&SensorSnapshot::inclinePercent, decoded->incline_percent.value_or(0.0));
        snapshot_.set(&SensorSnapshot::hasIncline, true);
        trackDistance(decoded->distance_meters);
        reading(EquipmentRole::Speed);
        reading(EquipmentRole::Incline);
        if (decoded->distance_meters) reading(EquipmentRole::Distance);
        // A treadmill's 0 W is skipped, so it neither overwrites another sensor's power nor
        // credits this device with a reading. The same goes for a heart rate of 0.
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
        // Kept apart from the snapshot's speedMps, which bike data never sets. A packet without a
        // speed clears the earlier one.
        trainerSpeedMps_ = decoded->speed_mps;
        if (!snapshot_.workoutActive()) hooks_.bikeDataWhileIdle();
        // Unlike a treadmill's, a bike's 0 W is taken, so power falls to 0 with the packet instead
        // of waiting for expiry.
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
        // Handled before the treadmill check below, because a footpod's cadence counts even beside
        // a treadmill.
        if (decoded->cadence_spm != 0) setCadenceRead(decoded->cadence_spm);
        // With treadmill data at 10.0 s, a footpod packet at 12.9 s gives only its cadence, while
        // one at 13.0 s also gives speed and distance.
        if (lastTreadmillData_ && now() - *lastTreadmillData_ < kFootpodYieldsSeconds) {
            // The flag is never cleared, so this is logged once in the life of the object, not
            // with each packet.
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
        // The sensor sends a running count of crank turns, so cadence needs two packets: 3 turns
        // in 2 s make 90 rpm. Each device has its own history, created empty on first use and
        // dropped by linkOpened().
        const auto decoded = decode::decode_cycling_cadence(packet, crankHistories_[id]);
        if (!decoded) return;
        lastTelemetry_ = now();
        // A 0 is not taken; cadence falls to 0 through expiry when no other value follows.
        if (decoded->cadence_rpm && *decoded->cadence_rpm != 0) setCadenceRead(*decoded->cadence_rpm);
    }
}

void Telemetry::setPower(double watts) {
    snapshot_.set(&SensorSnapshot::powerWatts, watts);
    snapshot_.set(&SensorSnapshot::hasPower, true);
    lastPower_ = now();
    // The sample goes in before the smoother is asked, so the displayed watts move with this
    // packet and not only at the next refresh.
    powerSmoother_->add(now(), watts);
    snapshot_.set(&SensorSnapshot::powerDisplayWatts, powerSmoother_->watts(now()));
}

void Telemetry::setCadence(double rpm) {
    snapshot_.set(&SensorSnapshot::cadenceRPM, rpm);
    snapshot_.set(&SensorSnapshot::hasCadence, true);
    lastCadence_ = now();
}

void Telemetry::setSpeed(double mps) {
    snapshot_.set(&SensorSnapshot::speedMps, mps);
    snapshot_.set(&SensorSnapshot::hasPace, true);
    lastSpeed_ = now();
}

void Telemetry::setHeartRate(double bpm) {
    snapshot_.set(&SensorSnapshot::heartRateBPM, bpm);
    snapshot_.set(&SensorSnapshot::hasHeartRate, true);
    lastHeartRate_ = now();
}

void Telemetry::expireQuietReadings() {
    const double at = now();
    // Answers true once per quiet spell: clearing the time keeps later refreshes from writing the
    // 0 again. A value set at 10.0 s still holds at 13.0 s and is gone at 13.5 s.
    const auto expire = [at](std::optional<double>& last) {
        if (!last || at - *last <= kReadingExpirySeconds) return false;
        last.reset();
        return true;
    };
    // Incline and distance have no time of their own and keep their last value.
    if (expire(lastPower_)) snapshot_.set(&SensorSnapshot::powerWatts, 0.0);
    if (expire(lastCadence_)) snapshot_.set(&SensorSnapshot::cadenceRPM, 0.0);
    if (expire(lastSpeed_)) snapshot_.set(&SensorSnapshot::speedMps, 0.0);
    if (expire(lastHeartRate_)) snapshot_.set(&SensorSnapshot::heartRateBPM, 0.0);
}

void Telemetry::trackDistance(std::optional<double> machineMeters) {
    // Without machine meters the tracker has only time and speed to go by; from_machine tells
    // which source the result came from.
    const distance::DistanceReading r = distance_->track(now(), snapshot_.value().speedMps, machineMeters);
    snapshot_.set(&SensorSnapshot::distanceMeters, r.meters);
    snapshot_.set(&SensorSnapshot::distanceFromMachine, r.from_machine);
    snapshot_.set(&SensorSnapshot::hasDistance, true);
}
