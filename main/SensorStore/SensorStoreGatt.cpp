// Services, characteristics, subscriptions and the one write path to the trainer's control point.
#include <algorithm>

#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"
#include "links/link_supervisor.hpp"
#include "plan/workout_plan.hpp"
#include "equipment/equipment_log.hpp"
#include "zwift/ride_controls.hpp"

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

void SensorStore::characteristicsDiscovered(const DeviceId& id, const BleUuid& service,
                                            const QList<BleCharacteristic>& characteristics) {
    const QString name = nameOr(id, QStringLiteral("sensor"));
    for (const BleCharacteristic& c : characteristics) {
        const GattRef ref{id, service, c.uuid};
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

void SensorStore::markControlPoint(const GattRef& controlPoint, std::uint8_t properties,
                                   const QSet<BleUuid>& machineData) {
    QSet<quint16> codes;
    for (const BleUuid& u : machineData) {
        if (const std::optional<std::uint16_t> code = u.shortCode()) codes.insert(*code);
    }
    const std::optional<QString> rawName = known_.value(controlPoint.device).name;
    const std::optional<QString> name = rawName ? std::optional<QString>(radioText(*rawName)) : std::nullopt;
    const bool writable = properties & (BleProperty::Write | BleProperty::WriteWithoutResponse);
    if (!erg_->adopt(controlPoint.device, name, writable, codes)) return;
    controlPoint_ = controlPoint;
    controlWriteType_ = (properties & BleProperty::Write) ? BleWriteType::WithResponse : BleWriteType::WithoutResponse;
    if (!bikeWorkoutRunning()) return;
    if (session_.plan && session_.plan->uses_erg()) {
        // A target decided while no trainer was there never reached one: the driver stops holding it, so
        // that the plan's next tick writes it again.
        planErg_->release("Trainer ready — ERG follows the plan");
        requestErgControl();
    } else if (links_->take_resume_manual_erg()) {
        erg_->resumeManual();
    }
}

void SensorStore::send(const QByteArray& bytes) { erg_->send(bytes); }

void SensorStore::writeControlPoint(const QByteArray& bytes) {
    if (!controlPoint_ || quitting_) return;
    if (controlWriteType_ == BleWriteType::WithResponse) ++controlWritesInFlight_[controlPoint_->device];
    central_.writeValue(*controlPoint_, bytes, controlWriteType_);
}

void SensorStore::controlWriteCompleted(const GattRef& ref, const std::optional<BleError>& error) {
    if (ref.characteristic != BLEUUID::fitnessMachineControlPoint) return;
    if (error) appWarn("erg", QStringLiteral("Control point write failed: %1").arg(radioText(error->description)));
    const auto inFlight = controlWritesInFlight_.find(ref.device);
    if (inFlight != controlWritesInFlight_.end() && --*inFlight <= 0) controlWritesInFlight_.erase(inFlight);
    const auto waiting = pendingCancels_.find(ref.device);
    if (waiting != pendingCancels_.end() && --waiting->second.writesLeft <= 0) finishCancel(ref.device);
}
