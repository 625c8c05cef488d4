#pragma once
// One device's link on QtBluetooth: its QLowEnergyController, the services and characteristics found on the
// current link, and the reads and writes waiting for their answers. A link object lives from the connection
// request to the end of the link; a reconnection gets a new one, so nothing (discovery results, subscriptions)
// carries over from one link to the next.
#include <QBluetoothAddress>
#include <QHash>
#include <QList>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QQueue>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Bluetooth/BleTypes.hpp"

class QtBleLink : public QObject {
    Q_OBJECT
public:
    QtBleLink(DeviceId id, const QBluetoothAddress& address, QObject* parent);
    ~QtBleLink() override;

    const DeviceId& id() const { return id_; }
    const QBluetoothAddress& address() const { return address_; }
    bool isUp() const { return up_; }
    // Waiting for the device to advertise again before the next attempt.
    bool isWaiting() const { return waiting_; }

    // Starts the connection request: attempts at once, and again each time the device is seen while waiting.
    void request();
    // BlueZ's own link came up or went down. Up, the services must be resolved within the time-out, or the
    // link is given up (`servicesTimedOut`): a stalled discovery or a device that wants pairing.
    void bluezConnected(bool connected, int resolveTimeoutMs);
    void deviceSeen();
    // Ends the request or the link; `closed` follows once the controller has let go.
    void release();

    void discoverServices(const QList<BleUuid>& wanted);
    void discoverCharacteristics(const BleUuid& service, const std::optional<QList<BleUuid>>& only);
    void readValue(const GattRef& ref);
    void setNotifyValue(const GattRef& ref, bool enabled);
    void writeValue(const GattRef& ref, const QByteArray& value, BleWriteType type);

signals:
    void up();
    void waitingChanged();
    void attemptFailed(const BleError& error);
    // The link ended while up; `askedFor` tells whether `release` ended it.
    void down(bool askedFor);
    // The controller is unconnected after `release`; the link object can go.
    void closed();
    void servicesTimedOut();

    void servicesDiscovered(const DeviceId& id, const QList<BleUuid>& services, const std::optional<BleError>& error);
    void characteristicsDiscovered(const DeviceId& id, const BleUuid& service,
                                   const QList<BleCharacteristic>& characteristics,
                                   const std::optional<BleError>& error);
    void valueUpdated(const GattRef& characteristic, const std::optional<QByteArray>& value,
                      const std::optional<BleError>& error);
    void writeCompleted(const GattRef& characteristic, const std::optional<BleError>& error);
    void notifyStateUpdated(const GattRef& characteristic, bool enabled, const std::optional<BleError>& error);

private:
    struct ServiceEntry {
        BleUuid uuid;
        QLowEnergyService* service = nullptr;
        QQueue<BleUuid> reads;
        QQueue<BleUuid> writes;  // with response only
        QQueue<BleUuid> subscriptions;
    };

    void attempt(bool followsSighting);
    void onStateChanged(QLowEnergyController::ControllerState state);
    void onControllerError(QLowEnergyController::Error error);
    void checkFailedAttempt();
    void onDiscoveryFinished(const std::optional<BleError>& error);
    void onServiceSettled();
    void watchService(ServiceEntry& entry);
    void answerServiceRequests(const std::optional<BleError>& error);
    ServiceEntry* entryFor(const BleUuid& service);
    std::optional<QLowEnergyCharacteristic> characteristicFor(const GattRef& ref, ServiceEntry** entry);
    GattRef refFor(const BleUuid& service, const QBluetoothUuid& characteristic) const;

    DeviceId id_;
    QBluetoothAddress address_;
    QLowEnergyController* controller_ = nullptr;
    bool up_ = false;
    bool waiting_ = false;
    bool released_ = false;
    bool attempting_ = false;
    bool attemptFollowsSighting_ = false;
    QTimer* resolveTimer_ = nullptr;

    enum class Discovery { NotStarted, Services, Details, Done };
    Discovery discovery_ = Discovery::NotStarted;
    std::optional<BleError> discoveryError_;
    QList<BleUuid> serviceOrder_;
    std::vector<std::unique_ptr<ServiceEntry>> services_;
    int unsettledServices_ = 0;
    QList<QList<BleUuid>> serviceRequests_;
    QList<std::function<void()>> afterDiscovery_;
};
