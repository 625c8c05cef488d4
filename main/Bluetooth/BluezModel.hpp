#pragma once
// What BlueZ's object tree says about the local adapter and the devices it knows, kept from the object
// manager's answer and its change signals (no D-Bus here, so that it can be tested with plain values).
#include <QBluetoothAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "Bluetooth/BleTypes.hpp"
#include "Bluetooth/QtBleMapping.hpp"

struct BluezDevice {
    QString path;
    QBluetoothAddress address;
    QString adapterPath;
    std::optional<QString> name;
    bool connected = false;
    bool servicesResolved = false;
    QList<BleUuid> uuids;
    std::optional<int> rssi;
};

class BluezModel {
public:
    using Interfaces = QMap<QString, QVariantMap>;

    // What happened to a device in one update: an advertisement was received (BlueZ reports an RSSI).
    struct Update {
        std::optional<QBluetoothAddress> seen;
        std::optional<QBluetoothAddress> connectionChanged;  // BlueZ reported the device's "Connected"
    };

    void reset();
    Update addInterfaces(const QString& path, const Interfaces& interfaces);
    void removeInterfaces(const QString& path, const QStringList& interfaces);
    Update changeProperties(const QString& path, const QString& interface, const QVariantMap& changed,
                            const QStringList& invalidated);

    // The adapter in use: the first by object path, as QtBluetooth picks the default adapter.
    QString adapterPath() const;
    bool adapterPowered() const;
    // The devices of the adapter in use.
    std::optional<BluezDevice> device(const QBluetoothAddress& address) const;
    // The devices of the adapter in use that are connected and offer one of `services` (any, when empty).
    QList<BluezDevice> connectedDevices(const QList<BleUuid>& services) const;

private:
    struct Adapter {
        bool powered = false;
    };
    Update applyDevice(const QString& path, const QVariantMap& properties);

    QMap<QString, Adapter> adapters_;
    QMap<QString, BluezDevice> devices_;
};
