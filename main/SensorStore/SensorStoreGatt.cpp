// Services, characteristics, subscriptions and the one write path to the trainer's control point.
#include <algorithm>

#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "equipment/equipment_log.hpp"
#include "zwift/ride_controls.hpp"

namespace {

// Data characteristics of the Fitness Machine service that mark a machine that is no bike trainer: Treadmill,
// Cross Trainer, Step Climber, Stair Climber and Rower Data.
const QList<BleUuid>& otherMachineData() {
    static const QList<BleUuid> list{BleUuid::fromText(u"2ACD"), BleUuid::fromText(u"2ACE"), BleUuid::fromText(u"2ACF"),
                                     BleUuid::fromText(u"2AD0"), BleUuid::fromText(u"2AD1")};
    return list;
}

}  // namespace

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
    const std::optional<QString> rawName = known_.value(controlPoint.device).name;
    const bool otherMachine = std::any_of(otherMachineData().begin(), otherMachineData().end(),
                                          [&](const BleUuid& u) { return machineData.contains(u); });
    if (otherMachine || (rawName && rawName->contains(QStringLiteral("kickr run"), Qt::CaseInsensitive))) {
        appInfo("erg", QStringLiteral("%1 isn't a bike trainer: not taking control")
                           .arg(nameOr(controlPoint.device, QStringLiteral("Machine"))));
        return;
    }
    if (!(properties & (BleProperty::Write | BleProperty::WriteWithoutResponse))) return;
    controlPoint_ = controlPoint;
    controlWriteType_ = (properties & BleProperty::Write) ? BleWriteType::WithResponse : BleWriteType::WithoutResponse;
    setErgAvailable(true);
    setErgStatus(QStringLiteral("Trainer control available — request control to start"));
}

void SensorStore::send(const QByteArray& bytes) {
    if (!controlPoint_) {
        setErgStatus(QStringLiteral("Trainer control unavailable"));
        return;
    }
    central_.writeValue(*controlPoint_, bytes, controlWriteType_);
}
