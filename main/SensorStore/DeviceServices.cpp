/*
 * Takes a device from its discovered services to live data. Each reported service has its
 * characteristics asked for, and those that come back are read, subscribed to, written to or
 * passed to a hook, according to their UUID and properties. Calls to the central are made directly
 * in the radio's callback, while the hooks and the service list for the equipment log go through
 * tasks_. Nothing here connects the values read to deviceInfoRead(): the owner has to call it with
 * them.
 */
#include "SensorStore/DeviceServices.hpp"

#include "SensorStore/DeviceDirectory.hpp"
#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "Support/AppLog.hpp"
#include "equipment/equipment_log.hpp"
#include "zwift/ride_controls.hpp"

namespace {

// The switch has no default, so a compiler can warn when an enumerator is added; the empty text
// covers a value outside the enumerators.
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

// Both hooks must be set, as they are called without a check. The central and the directory are
// held by reference and must outlive this object.
DeviceServices::DeviceServices(BleCentral& central, DeviceDirectory& directory, Scheduler& scheduler,
                               std::shared_ptr<equipment::EquipmentLog> equipment, Hooks hooks, QObject* parent)
    : QObject(parent), central_(central), directory_(directory), equipment_(std::move(equipment)),
      hooks_(std::move(hooks)), tasks_(scheduler) {
    // The GATT steps run on the radio's callbacks themselves.
    connect(&central_, &BleCentral::servicesDiscovered, this, &DeviceServices::servicesDiscovered);
    connect(&central_, &BleCentral::characteristicsDiscovered, this,
            [this](const DeviceId& id, const BleUuid& service, const QList<BleCharacteristic>& characteristics,
                   const std::optional<BleError>&) { characteristicsDiscovered(id, service, characteristics); });
}

void DeviceServices::servicesDiscovered(const DeviceId& id, const QList<BleUuid>& services,
                                        const std::optional<BleError>& error) {
    // An error is only logged: services that came with it are still handled, and an empty list
    // asks for no characteristics.
    if (error) {
        appWarn("ble", QStringLiteral("%1 service discovery failed: %2")
                           .arg(directory_.nameOr(id, QStringLiteral("sensor")), radioText(error->description)));
    }
    std::vector<std::string> texts;
    for (const BleUuid& s : services) texts.push_back(s.text().toStdString());
    // The task owns copies of the id and the texts, because the signal's references may be gone by
    // the time it runs.
    tasks_.post([this, id, texts] { equipment_->services(id.toStdString(), texts); });
    for (const BleUuid& service : services) {
        central_.discoverCharacteristics(id, service, BLEUUID::characteristicsAskedFor(service));
    }
}

void DeviceServices::characteristicsDiscovered(const DeviceId& id, const BleUuid& service,
                                               const QList<BleCharacteristic>& characteristics) {
    const QString name = directory_.nameOr(id, QStringLiteral("sensor"));
    for (const BleCharacteristic& c : characteristics) {
        const GattRef ref{id, service, c.uuid};
        // A readable Device Information value skips the steps below, so it is not subscribed to
        // even if it can notify.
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
            // The set takes in the whole reported service, the control point itself and unused
            // characteristics included. With 2ACD, 2AD9 and 2ADA reported, the hook gets all
            // three.
            QSet<BleUuid> machineData;
            for (const BleCharacteristic& other : characteristics) machineData.insert(other.uuid);
            tasks_.post([this, ref, properties = c.properties, machineData] {
                hooks_.controlPointFound(ref, properties, machineData);
            });
        }
        if (c.uuid == BLEUUID::zwiftAsync) {
            tasks_.post([this, id] { hooks_.rideControllerFound(id); });
        }
        if (c.uuid == BLEUUID::zwiftSyncRx) {
            const auto handshake = zwift::zwift_ride_handshake();
            const QByteArray bytes(reinterpret_cast<const char*>(handshake.data()), static_cast<qsizetype>(handshake.size()));
            // The write goes without a response where the characteristic offers that, and with one
            // otherwise.
            central_.writeValue(ref, bytes, c.has(BleProperty::WriteWithoutResponse) ? BleWriteType::WithoutResponse
                                                                                     : BleWriteType::WithResponse);
            appInfo("ble", QStringLiteral("%1: sent RideOn").arg(directory_.nameOr(id, QStringLiteral("controller"))));
        }
    }
}

// The characteristic must be one that deviceInfoField() knows, since the optional is dereferenced
// unchecked. The log gets a view into `bytes`, not a copy, so the view holds only as long as
// `bytes` does.
void DeviceServices::deviceInfoRead(const DeviceId& id, const BleUuid& characteristic, const QByteArray& bytes) {
    const equipment::DeviceInfoField field = *BLEUUID::deviceInfoField(characteristic);
    equipment_->device_info(id.toStdString(), field, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    appInfo("ble", QStringLiteral("%1: %2 \"%3\"")
                       .arg(directory_.nameOr(id, QStringLiteral("sensor")), QString::fromLatin1(fieldName(field)), radioText(bytes)));
    directory_.refresh();
}
