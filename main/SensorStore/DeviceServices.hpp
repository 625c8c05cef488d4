#pragma once
// What a device offers once its link is up: its services and characteristics are discovered, every used
// measurement is subscribed to, its Device Information is read into the equipment log, a Zwift Ride unit gets
// its handshake, and a Fitness Machine control point is handed on. Main thread only.
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Bluetooth/BleCentral.hpp"
#include "SensorStore/PostedTasks.hpp"

class DeviceDirectory;
namespace equipment {
class EquipmentLog;
}

class DeviceServices final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // A Fitness Machine control point with its properties and the characteristics beside it.
        std::function<void(const GattRef&, std::uint8_t properties, const QSet<BleUuid>& machineData)> controlPointFound;
        // A Zwift Ride unit's button messages.
        std::function<void(const DeviceId&)> rideControllerFound;
    };
    DeviceServices(BleCentral& central, DeviceDirectory& directory, Scheduler& scheduler,
                   std::shared_ptr<equipment::EquipmentLog> equipment, Hooks hooks, QObject* parent = nullptr);

    // A Device Information value was read.
    void deviceInfoRead(const DeviceId& id, const BleUuid& characteristic, const QByteArray& bytes);

private:
    void servicesDiscovered(const DeviceId& id, const QList<BleUuid>& services, const std::optional<BleError>& error);
    void characteristicsDiscovered(const DeviceId& id, const BleUuid& service,
                                   const QList<BleCharacteristic>& characteristics);

    BleCentral& central_;
    DeviceDirectory& directory_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    Hooks hooks_;
    PostedTasks tasks_;
};
