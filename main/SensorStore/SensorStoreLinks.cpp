// Discovery, connection, remembered devices and the end of a link.
#include <cmath>

#include "SensorStore/DeviceFilter.hpp"
#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ControlPointQueue.hpp"
#include "Workout/ErgControl.hpp"
#include "Support/Settings.hpp"
#include "decode/control_point.hpp"
#include "distance/distance_tracker.hpp"
#include "equipment/equipment_log.hpp"
#include "links/link_supervisor.hpp"
#include "plan/erg_driver.hpp"
#include "smoothing/power_smoother.hpp"
#include "util/rounding.hpp"

namespace {

// How long the trainer's link is kept after the ERG Stop when its write does not say it went out.
constexpr double kStopGraceSeconds = 0.4;

QString describe(const std::optional<BleError>& error) {
    return error ? error->description : QStringLiteral("Unknown error");
}

}  // namespace

// Scanning starts again each time the radio comes on, but remembered devices are restored once per
// radio: restoredRemembered_ stays set through an off and on, until radioReplaced clears it.
void SensorStore::radioStateUpdated(AdapterState state) {
    if (state == AdapterState::PoweredOn) setStatus(QStringLiteral("Ready"));
    else setStatus(QStringLiteral("Bluetooth unavailable (%1)").arg(static_cast<int>(state)));
    if (state != AdapterState::PoweredOn) return;
    scan();
    if (!restoredRemembered_ && !remembered_.isEmpty()) restoreRememberedDevices();
}

// A waiting adapter is checked first, so its hint wins when both conditions hold. An empty text
// means there is nothing to tell.
QString SensorStore::radioHint() const {
    if (central_.adapterWaiting()) {
        return QStringLiteral("A BLUETOOTH ADAPTER IS NOW AVAILABLE: DISCONNECT THE SIMULATED DEVICES TO USE IT.");
    }
    if (central_.standsInForAdapter()) return QStringLiteral("NO BLUETOOTH ADAPTER FOUND: THESE DEVICES ARE SIMULATED.");
    return {};
}

void SensorStore::radioReplaced() {
    if (!central_.isSimulated()) {
        // The simulated devices are gone with their radio; the real one's remembered devices are asked for when
        // it reports itself on.
        awaitingRemembered_.clear();
        // Lets the next PoweredOn in radioStateUpdated restore the remembered devices on the new
        // radio.
        restoredRemembered_ = false;
        if (!peripheralOrder_.isEmpty()) {
            peripheralOrder_.clear();
            emit peripheralsChanged();
        }
    }
    refreshDevices();
    emit radioChanged();
}

// Starts the list afresh from the devices the system already holds. Devices found earlier by
// advertisement drop off it and come back through discovered when they are heard again.
void SensorStore::scan() {
    if (central_.state() != AdapterState::PoweredOn) return;
    const QList<BlePeripheral> held = central_.retrieveConnectedPeripherals(BLEUUID::systemConnected());
    QList<DeviceId> order;
    QSet<DeviceId> ids;
    for (const BlePeripheral& p : held) {
        BlePeripheral& known = known_[p.id];
        known.id = p.id;
        // A missing name does not wipe one learned earlier.
        if (p.name) known.name = p.name;
        // The same device may be returned more than once: A, B, A is listed as A, B.
        if (!ids.contains(p.id)) order.append(p.id);
        ids.insert(p.id);
    }
    if (order != peripheralOrder_) {
        peripheralOrder_ = order;
        emit peripheralsChanged();
    }
    setSystemConnected(ids);
    refreshDevices();
    setStatus(QStringLiteral("Scanning…"));
    central_.startScan();
}

// Asks for links to the remembered devices the radio can still retrieve. The others are picked up
// by discovered once they advertise.
void SensorStore::restoreRememberedDevices() {
    restoredRemembered_ = true;
    QList<DeviceId> ids;
    for (const QString& text : sortedByBytes(remembered_)) {
        // A stored text that is not a valid device id is passed over, not treated as an error.
        if (const std::optional<DeviceId> id = canonicalDeviceId(text)) ids.append(*id);
    }
    for (const BlePeripheral& p : central_.retrievePeripherals(ids)) {
        BlePeripheral& known = known_[p.id];
        known.id = p.id;
        if (p.name) known.name = p.name;
        awaitRemembered(known);
    }
}

// The filter is applied before posting, so the advertisement need not be copied along. What
// depends on the store's state, such as whether the device is remembered or listed, is checked
// inside the posted call.
void SensorStore::discovered(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, int rssi) {
    const bool accepted = DeviceFilter::accepts(peripheral, advertisement,
                                                settings_.value(SettingKey<bool>{DeviceFilter::showAllKey, false}));
    post([this, peripheral, accepted, rssi] {
        const bool isRemembered = remembered_.contains(peripheral.id);
        // A remembered device gets through even when the filter refuses it.
        if (!accepted && !isRemembered) return;
        if (isRemembered) awaitRemembered(peripheral);
        // Advertisements repeat, so a listed device is neither added nor logged again. This also
        // stops a remembered device that awaitRemembered has just put on the list.
        if (isListed(peripheral.id)) return;
        peripheralOrder_.append(peripheral.id);
        emit peripheralsChanged();
        refreshDevices();
        appInfo("ble", QStringLiteral("Found %1 (%2, RSSI %3)")
                           .arg(nameOr(peripheral.id, QStringLiteral("unnamed")), peripheral.id.left(8), QString::number(rssi)));
    });
}

// Requests a link without counting the device as connected: it stays in awaitingRemembered_ until
// linkUp moves it over or connectFailed drops it. The check on both sets keeps repeated
// advertisements from requesting the link again.
void SensorStore::awaitRemembered(const BlePeripheral& peripheral) {
    const DeviceId& id = peripheral.id;
    if (connectedIDs_.contains(id) || awaitingRemembered_.contains(id)) return;
    awaitingRemembered_.insert(id);
    if (!isListed(id)) {
        peripheralOrder_.append(id);
        emit peripheralsChanged();
        refreshDevices();
    }
    appInfo("ble", QStringLiteral("Reconnecting %1 from last session").arg(nameOr(id, QStringLiteral("sensor"))));
    central_.connectPeripheral(id);
}

// Marks the device as connected before its link is up: connectedIDs_ holds the devices that are
// wanted, and linkUp refuses a link whose id is not in it. Also used by clearPeripheralConnection
// to reconnect after a drop.
void SensorStore::connectDevice(const QString& id) {
    if (!known_.contains(id)) return;
    // A trainer disconnected a moment ago whose link is still up: the cancel is withdrawn and the link taken.
    const bool linkStillUp = pendingCancels_.erase(id) > 0;
    central_.stopScan();
    awaitingRemembered_.remove(id);
    remembered_.insert(id);
    storeRemembered();
    setConnected(id, true);
    equipment_->connecting(id.toStdString(), equipmentName(id), now());
    setLinkStatus(QStringLiteral("Connecting to %1…").arg(nameOr(id, QStringLiteral("sensor"))));
    if (linkStillUp) {
        // The radio has no new connection to report for a link that never went down, so linkUp is
        // called from here to start service discovery again.
        post([this, peripheral = known_.value(id)] { linkUp(peripheral); });
        return;
    }
    central_.connectPeripheral(id);
}

// The device is forgotten first, so that its next advertisement does not bring it back through
// discovered.
void SensorStore::disconnectDevice(const QString& id) {
    remembered_.remove(id);
    storeRemembered();
    if (!connectedIDs_.contains(id)) return;
    links_->cancel(id.toStdString());
    if (controlPoint_ && controlPoint_->device == id) {
        // Must come before clearPeripheralConnection, which resets controlPoint_ and makes the ERG
        // control forget the trainer; the queue for the Stop is taken from that control.
        cancelAfterStop(id);
    } else {
        central_.cancelConnection(id);
    }
    // The store lets go at once, without waiting for the radio. When linkDown arrives later, the
    // id is no longer in connectedIDs_ and its clean-up returns early.
    clearPeripheralConnection(id, QStringLiteral("Disconnected %1").arg(nameOr(id, QStringLiteral("sensor"))), false);
}

// Keeps the trainer's link just long enough to send a Stop. The entry in pendingCancels_ owns the
// queue and the timer meanwhile; the cancel comes from the confirmed write or from the time-out,
// whichever is first.
void SensorStore::cancelAfterStop(const DeviceId& id) {
    PendingCancel& pending = pendingCancels_[id];
    pending.queue = erg_->queue();
    // A queue that is missing or not yet open cannot send the Stop, so none is pushed and the link
    // is cancelled after 0.4 s.
    if (!pending.queue || !pending.queue->ready()) {
        pending.timeout = scheduler_.after(kStopGraceSeconds, [this, id] { finishCancel(id); });
        return;
    }
    // The answer to a request in flight may never come: the Stop then goes out after its time-out.
    pending.timeout = scheduler_.after(ControlPointQueue::kAnswerTimeoutSeconds + kStopGraceSeconds, [this, id] { finishCancel(id); });
    // The Stop goes next, after the answer to a request in flight; nothing else is written to this trainer.
    ControlPointQueue::Request stop;
    stop.bytes = ErgControl::commandBytes(decode::encode_stop());
    stop.sent = [this, id] {
        // A write without response is never confirmed: then only the grace time ends the wait.
        const auto pending = pendingCancels_.find(id);
        // Looked up again instead of using the reference above, because connectDevice or linkDown
        // may have erased the entry by now.
        if (pending != pendingCancels_.end()) {
            pending->second.timeout = scheduler_.after(kStopGraceSeconds, [this, id] { finishCancel(id); });
        }
    };
    pending.queue->dropQueued();
    // The long time-out is set before this push, so the shorter one from the sent callback
    // replaces it and is not overwritten in turn. Closing comes last, once the Stop is in the
    // queue.
    pending.queue->push(std::move(stop));
    pending.queue->close();
}

// May be called by both the write's completion and a timer. The first call erases the entry and
// cancels the link; later ones find nothing, as does a timer left over after connectDevice
// withdrew the cancel.
void SensorStore::finishCancel(const DeviceId& id) {
    if (pendingCancels_.erase(id) == 0) return;
    central_.cancelConnection(id);
}

// Entered from the radio for a new link and from connectDevice for one that was still up. It
// starts the chain from services to characteristics to markControlPoint.
void SensorStore::linkUp(const BlePeripheral& peripheral) {
    const DeviceId& id = peripheral.id;
    const std::string key = id.toStdString();
    // A device awaited from last session becomes a connected one only here, when its link is
    // really up.
    if (awaitingRemembered_.remove(id)) {
        setConnected(id, true);
        equipment_->connecting(key, equipmentName(id), now());
    }
    // A link nobody asks for any more (withdrawn before it came up) is not taken.
    if (!connectedIDs_.contains(id)) return;
    const QString name = nameOr(id, QStringLiteral("sensor"));
    setStatus(QStringLiteral("Connected: %1").arg(name));
    if (const std::optional<double> gap = links_->link_up(key, now())) {
        // Whole seconds, cut rather than rounded: a gap of 12.9 s is logged as 12.
        const qint64 seconds = rounding::to_int<qint64>(std::trunc(*gap));
        appInfo("ble", QStringLiteral("Reconnected %1 after %2 s").arg(name, QString::number(seconds)));
        setStatus(QStringLiteral("Reconnected: %1").arg(name));
    }
    equipment_->connected(key, equipmentName(id), now());
    crankHistories_.remove(id);
    // Indications have to be confirmed anew on this link; an id left from the last one would open
    // the control queue too early.
    controlPointIndicating_.remove(id);
    central_.discoverServices(id, BLEUUID::servicesAskedFor());
}

// A device awaited from last session is just dropped from the waiting set, so a later
// advertisement can try it again. For the others the link supervisor either gives a delay for
// another attempt or gives up, and then the connection is cleared.
void SensorStore::connectFailed(const BlePeripheral& peripheral, const std::optional<BleError>& error) {
    const DeviceId& id = peripheral.id;
    if (awaitingRemembered_.remove(id)) {
        appWarn("ble", QStringLiteral("%1 from last session failed to connect: %2")
                           .arg(nameOr(id, QStringLiteral("sensor")), radioText(describe(error))));
        return;
    }
    equipment_->connect_failed(id.toStdString());
    if (const std::optional<double> delay = links_->connect_failed(id.toStdString(), now())) {
        // Each attempt has its own key, so a newer timer does not replace one still running for
        // this or another device.
        const std::uint64_t retry = nextRetry_++;
        retries_[retry] = scheduler_.after(*delay, [this, id, retry] {
            retries_.erase(retry);
            // Asked again when the timer fires, since the device may have been disconnected during
            // the delay.
            if (links_->is_waiting(id.toStdString())) central_.connectPeripheral(id);
        });
        return;
    }
    clearPeripheralConnection(id, QStringLiteral("Connection failed: %1").arg(radioText(describe(error))), false);
}

// An error is what marks the end as a drop; without one it counts as an intended disconnect. A
// pending cancel is removed because there is no link left to cancel.
void SensorStore::linkDown(const BlePeripheral& peripheral, const std::optional<BleError>& error) {
    const DeviceId& id = peripheral.id;
    pendingCancels_.erase(id);
    controlPointIndicating_.remove(id);
    if (error) {
        appWarn("ble", QStringLiteral("%1 dropped: %2").arg(nameOr(id, QStringLiteral("sensor")), radioText(error->description)));
    }
    clearPeripheralConnection(id, QStringLiteral("Disconnected"), error.has_value());
}

// The one clean-up for every way a connection ends. It returns early for a device that is not
// connected, so a second call for the same end changes nothing. A drop may lead straight back into
// connectDevice.
void SensorStore::clearPeripheralConnection(const DeviceId& id, const QString& statusText, bool dropped) {
    if (!connectedIDs_.contains(id)) return;
    const std::string key = id.toStdString();
    equipment_->disconnected(key, dropped, now());
    setConnected(id, false);
    if (systemConnectedIDs_.contains(id)) {
        QSet<DeviceId> held = systemConnectedIDs_;
        held.remove(id);
        setSystemConnected(held);
    }
    setRideSteer(0);
    ridePressed_.remove(id);
    rideControllers_.remove(id);
    if (controlPoint_ && controlPoint_->device == id) {
        // Told first, while engaged still shows whether the trainer was holding a target; the
        // release and forget below may change that.
        links_->trainer_lost(dropped, snapshot_.workoutActive, erg_->engaged(), session_.plan != nullptr);
        // Nothing is written: there is no trainer left to write to; the driver only stops holding.
        planErg_->release(dropped ? "Trainer dropped — ERG resumes when it reconnects" : "Trainer disconnected");
        // With no grade remembered, the first updateGearing after a reconnect asks for control
        // again before it writes.
        simGrade_.reset();
        controlPoint_.reset();
        erg_->forget();
    }
    // Readings are cleared whichever device left; sensors still connected fill theirs again with
    // their next data.
    resetTelemetry();
    if (links_->link_lost(key, dropped, snapshot_.workoutActive, now())) {
        const QString name = nameOr(id, QStringLiteral("sensor"));
        appInfo("ble", QStringLiteral("Reconnecting to %1").arg(name));
        // Puts the id back into connectedIDs_ and the remembered devices. The status it sets is
        // then replaced by the reconnecting one, and the return skips the check for ending the
        // workout.
        connectDevice(id);
        setLinkStatus(QStringLiteral("Reconnecting to %1…").arg(name));
        return;
    }
    // The lost device was already taken out above, so with two connected and one lost the
    // supervisor is given 1.
    if (links_->workout_should_end(static_cast<std::uint32_t>(connectedIDs_.size()))) stopWorkout();
    setLinkStatus(statusText);
}

// While Bluetooth is off its status stays on the line: the links that end with it say nothing over it.
void SensorStore::setLinkStatus(const QString& text) {
    if (central_.state() != AdapterState::PoweredOn) return;
    setStatus(text);
}

void SensorStore::resetTelemetry() {
    // Walks pointers to members so that each field is written through setSnapshotField rather than
    // directly.
    for (bool SensorSnapshot::*flag : {&SensorSnapshot::hasPace, &SensorSnapshot::hasIncline, &SensorSnapshot::hasPower,
                                       &SensorSnapshot::hasCadence, &SensorSnapshot::hasHeartRate, &SensorSnapshot::hasDistance}) {
        setSnapshotField(flag, false);
    }
    for (double SensorSnapshot::*reading : {&SensorSnapshot::speedMps, &SensorSnapshot::inclinePercent,
                                            &SensorSnapshot::powerWatts, &SensorSnapshot::powerDisplayWatts}) {
        setSnapshotField(reading, 0.0);
    }
    // Emptied so that power from before the gap is not blended into the first readings after it.
    powerSmoother_->reset();
    setSnapshotField(&SensorSnapshot::cadenceRPM, 0.0);
    setSnapshotField(&SensorSnapshot::heartRateBPM, 0.0);
    lastPower_.reset();
    lastCadence_.reset();
    lastSpeed_.reset();
    lastHeartRate_.reset();
    // Distance is not simply zeroed: the tracker decides the value to show, depending on whether a
    // workout is active.
    setSnapshotField(&SensorSnapshot::distanceMeters, distance_->link_lost(snapshot_.workoutActive));
    lastTelemetry_.reset();
}
