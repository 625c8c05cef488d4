#pragma once
// The Bluetooth LE central on QtBluetooth (BlueZ over D-Bus on Linux). Adds what QtBluetooth lacks from BlueZ's
// object tree (`BluezObjects`): the adapter's power state, the devices already connected at system level, and
// the sightings that let a connection request wait for a device that is out of reach (a quiet scan whose
// findings are not reported, and a new attempt as soon as the device advertises).
#include <QHash>
#include <QSet>

#include "Bluetooth/BleCentral.hpp"

class BluezObjects;
class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;
class QBluetoothAddress;
class QtBleLink;

class QtBleCentral : public BleCentral {
    Q_OBJECT
public:
    // How long a link that BlueZ reports connected may take to resolve its services before it is given up.
    static constexpr double kResolveTimeoutSeconds = 30.0;

    explicit QtBleCentral(QObject* parent = nullptr, double resolveTimeoutSeconds = kResolveTimeoutSeconds);
    ~QtBleCentral() override;

    // Whether BlueZ runs with a Bluetooth adapter on the system bus (asked once, with a short time-out).
    static bool adapterPresent();

    AdapterState state() const override;
    bool isSimulated() const override { return false; }

    void startScan() override;
    void stopScan() override;
    bool isScanning() const override { return scanning_; }

    QList<BlePeripheral> retrieveConnectedPeripherals(const QList<BleUuid>& services) override;
    QList<BlePeripheral> retrievePeripherals(const QList<DeviceId>& ids) override;

    void connectPeripheral(const DeviceId& id) override;
    void cancelConnection(const DeviceId& id) override;

    void discoverServices(const DeviceId& id, const QList<BleUuid>& services) override;
    void discoverCharacteristics(const DeviceId& id, const BleUuid& service,
                                 const std::optional<QList<BleUuid>>& only) override;
    void readValue(const GattRef& characteristic) override;
    void setNotifyValue(const GattRef& characteristic, bool enabled) override;
    void writeValue(const GattRef& characteristic, const QByteArray& value, BleWriteType type) override;

private:
    void post(std::function<void()> work);
    void onAdapterState(AdapterState state);
    void onFound(const QBluetoothDeviceInfo& info);
    void onSeen(const QBluetoothAddress& address);
    void onBluezConnection(const QBluetoothAddress& address, bool connected);
    void startLink(QtBleLink* link);
    void endLink(QtBleLink* link);
    void updateDiscovery();
    BlePeripheral peripheral(const DeviceId& id) const;
    QtBleLink* linkFor(const DeviceId& id) const;

    double resolveTimeoutSeconds_;
    BluezObjects* bluez_ = nullptr;
    QBluetoothDeviceDiscoveryAgent* agent_ = nullptr;
    bool agentRunning_ = false;
    bool scanning_ = false;
    QSet<DeviceId> reportedThisScan_;
    QHash<DeviceId, QString> names_;
    QHash<DeviceId, QtBleLink*> links_;
    // Links released on request that have not let go yet; a new request for the same device waits for them.
    QHash<DeviceId, QtBleLink*> closing_;
};
