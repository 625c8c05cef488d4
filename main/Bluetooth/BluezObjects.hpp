#pragma once
// BlueZ's object tree on the system bus, kept up to date from its object manager: the adapter's presence and
// power switch (org.bluez.Adapter1 "Powered"), and the devices BlueZ knows with their connection state. This is
// what QtBluetooth does not offer: the devices already connected at system level, and the adapter's power state
// with change signals.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include "Bluetooth/BluezModel.hpp"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

class BluezObjects : public QObject {
    Q_OBJECT
public:
    explicit BluezObjects(const QDBusConnection& bus, QObject* parent = nullptr);

    AdapterState state() const;
    const BluezModel& model() const { return model_; }

    // Asks BlueZ whether it runs with an adapter, waiting at most `timeoutMs`.
    static bool adapterPresent(const QDBusConnection& bus, int timeoutMs);

signals:
    void stateChanged(AdapterState state);
    // BlueZ received an advertisement of the device.
    void deviceSeen(const QBluetoothAddress& address);
    // BlueZ's link to the device came up or went down (services not necessarily resolved).
    void deviceConnectionChanged(const QBluetoothAddress& address, bool connected);

private slots:
    void onInterfacesAdded(const QDBusMessage& message);
    void onInterfacesRemoved(const QDBusMessage& message);
    void onPropertiesChanged(const QDBusMessage& message);

private:
    void query();
    void onQueryFinished(QDBusPendingCallWatcher* call);
    void publishState();
    void report(const BluezModel::Update& update);

    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
    BluezModel model_;
    qtble::AdapterFacts::Bluez bluez_ = qtble::AdapterFacts::Bluez::Pending;
    AdapterState published_ = AdapterState::Unknown;
    int generation_ = 0;
};
