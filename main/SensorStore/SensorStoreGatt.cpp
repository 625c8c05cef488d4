// Services, characteristics, subscriptions and the one write path to the trainer's control point.
#include <algorithm>

#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ControlPointQueue.hpp"
#include "Workout/ErgControl.hpp"
#include "links/link_supervisor.hpp"
#include "plan/workout_plan.hpp"
#include "equipment/equipment_log.hpp"
#include "zwift/ride_controls.hpp"

// A failed discovery is only logged; the loop below still runs over whatever services came with
// it. Characteristics are asked for directly, while the equipment log, which is store state, is
// updated through post with its own copy of the texts.
void SensorStore::servicesDiscovered(const DeviceId& id, const QList<BleUuid>& services,
                                     const std::optional<BleError>& error) {
    if (error) {
        appWarn("ble", QStringLiteral("%1 service discovery failed: %2")
                           .arg(nameOr(id, QStringLiteral("sensor")), radioText(error->description)));
    }
    std::vector<std::string> texts;
    for (const BleUuid& s : services) texts.push_back(s.text().toStdString());
    post([this, id, texts] { equipment_->services(id.toStdString(), texts); });
    for (const BleUuid& service : services) {
        central_.discoverCharacteristics(id, service, BLEUUID::characteristicsAskedFor(service));
    }
}

// Radio calls (reads, subscriptions, the handshake) are made here directly, while changes to the
// store's own state go through post. One characteristic can pass several of the branches: a
// control point is first subscribed to and then handed to markControlPoint.
void SensorStore::characteristicsDiscovered(const DeviceId& id, const BleUuid& service,
                                            const QList<BleCharacteristic>& characteristics) {
    const QString name = nameOr(id, QStringLiteral("sensor"));
    for (const BleCharacteristic& c : characteristics) {
        const GattRef ref{id, service, c.uuid};
        // A device information field that cannot be read is not skipped here; it goes on to the
        // isUsed check like the others.
        if (BLEUUID::deviceInfoField(c.uuid) && c.has(BleProperty::Read)) {
            central_.readValue(ref);
            continue;
        }
        // The Fitness Machine service is discovered whole (to tell the machine's kind); only what is used counts.
        if (!BLEUUID::isUsed(service, c.uuid)) continue;
        if (c.has(BleProperty::Notify) || c.has(BleProperty::Indicate)) {
            central_.setNotifyValue(ref, true);
            appInfo("ble", QStringLiteral("%1: subscribed to %2").arg(name, c.uuid.text()));
        }
        if (c.uuid == BLEUUID::fitnessMachineControlPoint) {
            // Filled from the whole service, including characteristics that isUsed turned down,
            // because the full set is what tells the machine's kind.
            QSet<BleUuid> machineData;
            for (const BleCharacteristic& other : characteristics) machineData.insert(other.uuid);
            post([this, ref, properties = c.properties, machineData] { markControlPoint(ref, properties, machineData); });
        }
        if (c.uuid == BLEUUID::zwiftAsync) {
            post([this, id] { rideControllers_.insert(id); });
        }
        if (c.uuid == BLEUUID::zwiftSyncRx) {
            const auto handshake = zwift::zwift_ride_handshake();
            const QByteArray bytes(reinterpret_cast<const char*>(handshake.data()), static_cast<qsizetype>(handshake.size()));
            central_.writeValue(ref, bytes, c.has(BleProperty::WriteWithoutResponse) ? BleWriteType::WithoutResponse
                                                                                     : BleWriteType::WithResponse);
            appInfo("ble", QStringLiteral("%1: sent RideOn").arg(nameOr(id, QStringLiteral("controller"))));
        }
    }
}

// Builds a write queue for the trainer and offers it to the ERG control. Only if that adopts it
// does the store take the control point as its own and, in a running bike workout, bring ERG back.
void SensorStore::markControlPoint(const GattRef& controlPoint, std::uint8_t properties,
                                   const QSet<BleUuid>& machineData) {
    QSet<quint16> codes;
    for (const BleUuid& u : machineData) {
        // UUIDs without a 16-bit code are left out, so vendor characteristics do not reach adopt.
        if (const std::optional<std::uint16_t> code = u.shortCode()) codes.insert(*code);
    }
    const std::optional<QString> rawName = known_.value(controlPoint.device).name;
    const std::optional<QString> name = rawName ? std::optional<QString>(radioText(*rawName)) : std::nullopt;
    const bool writable = properties & (BleProperty::Write | BleProperty::WriteWithoutResponse);
    // Write with response is preferred when both kinds are offered, since controlWriteCompleted
    // can then confirm it.
    const BleWriteType type = (properties & BleProperty::Write) ? BleWriteType::WithResponse : BleWriteType::WithoutResponse;
    std::shared_ptr<ControlPointQueue> queue = makeControlQueue(controlPoint, type);
    // The trainer answers on indications: the first write waits until they are switched on.
    const bool answers = properties & (BleProperty::Indicate | BleProperty::Notify);
    // The confirmation may arrive before this posted call runs. notifyStateUpdated then has no
    // adopted queue to open and leaves just the device's id, which opens the queue here.
    if (!answers || controlPointIndicating_.contains(controlPoint.device)) queue->setReady();
    if (!erg_->adopt(controlPoint.device, name, writable, codes, std::move(queue))) return;
    controlPoint_ = controlPoint;
    // A new link starts with a clean record. Otherwise a loss at 100 s and another at 110 s, after
    // a reconnect, would count as a repeat within 30 s and control would not be asked for again.
    controlLostAt_.reset();
    if (!bikeWorkoutRunning()) return;
    // Back mid-ride: control first; the target follows in the queue, right after the trainer's answer.
    if (session_.plan && session_.plan->uses_erg()) {
        // A target decided while no trainer was there never reached one: the driver stops holding it, so
        // that it is written again, right after the trainer's answer to Request Control.
        planErg_->release("Trainer ready — ERG follows the plan");
        requestErgControl();
        applyPlanErgNow();
    } else if (links_->take_resume_manual_erg() || (!session_.plan && erg_->engaged())) {
        // Reached without an ERG plan: either the link supervisor kept a manual hold to resume, or
        // no plan is loaded and the control is still engaged.
        erg_->resumeManual();
    }
}

// The control point and write type are captured by value, so the queue keeps writing to its own
// trainer after controlPoint_ is reset. The Stop sent by cancelAfterStop depends on this.
std::shared_ptr<ControlPointQueue> SensorStore::makeControlQueue(const GattRef& controlPoint, BleWriteType type) {
    return std::make_shared<ControlPointQueue>(
        scheduler_, [this, controlPoint, type](const QByteArray& bytes) { central_.writeValue(controlPoint, bytes, type); });
}

void SensorStore::notifyStateUpdated(const GattRef& ref, bool enabled, const std::optional<BleError>& error) {
    if (ref.characteristic != BLEUUID::fitnessMachineControlPoint) return;
    if (error) {
        appWarn("erg", QStringLiteral("Control point indications not switched on: %1").arg(radioText(error->description)));
    }
    if (!enabled) return;
    // Even refused, the writes go on: their answers then time out instead of holding everything back.
    controlPointIndicating_.insert(ref.device);
    // Does nothing if the trainer is not adopted yet; markControlPoint then finds the id inserted
    // above.
    if (erg_->device() == ref.device && erg_->queue()) erg_->queue()->setReady();
}

// A completed write belongs either to the ERG control's current trainer or to one being
// disconnected, whose queue is kept in pendingCancels_.
void SensorStore::controlWriteCompleted(const GattRef& ref, const std::optional<BleError>& error) {
    if (ref.characteristic != BLEUUID::fitnessMachineControlPoint) return;
    if (error) appWarn("erg", QStringLiteral("Control point write failed: %1").arg(radioText(error->description)));
    if (erg_->device() == ref.device) {
        erg_->writeCompleted(error.has_value());
        return;
    }
    const auto parting = pendingCancels_.find(ref.device);
    if (parting == pendingCancels_.end() || !parting->second.queue) return;
    // A shared copy, because finishCancel erases the map entry that holds the queue.
    const std::shared_ptr<ControlPointQueue> queue = parting->second.queue;
    // Read before writeFailed, which may change what is in flight.
    const bool stopConfirmed = queue->inFlightOp() == 0x08;
    if (error) queue->writeFailed();
    // A Stop whose write failed ends the wait as well: there is nothing more to wait for, and the
    // link is cancelled now rather than at the time-out.
    if (stopConfirmed) finishCancel(ref.device);
}
