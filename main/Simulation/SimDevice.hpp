#pragma once
// One simulated Bluetooth peripheral: its advertisement, its GATT table with the values a read answers, the
// characteristics it notifies on its own (and how often), and what it does with a write.
#include <QList>
#include <QString>
#include <optional>

#include "Bluetooth/BleTypes.hpp"

struct SimCharacteristic {
    BleUuid uuid;
    std::uint8_t properties = 0;
    QByteArray value;  // what a read answers
};

struct SimService {
    BleUuid uuid;
    QList<SimCharacteristic> characteristics;
};

// A value a device sends on one of its characteristics (delivered only while the central is subscribed).
struct SimNotification {
    BleUuid service;
    BleUuid characteristic;
    QByteArray value;
};

class SimDevice {
public:
    // A characteristic the device notifies by itself every `periodSeconds` while subscribed.
    struct Stream {
        BleUuid service;
        BleUuid characteristic;
        double periodSeconds = 1.0;
    };

    SimDevice(DeviceId id, std::optional<QString> name);
    virtual ~SimDevice() = default;
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    const DeviceId& id() const { return id_; }
    const std::optional<QString>& name() const { return name_; }
    void setName(std::optional<QString> name) { name_ = std::move(name); }
    BlePeripheral peripheral() const { return {id_, name_}; }

    BleAdvertisement advertisement;
    int rssi = -60;
    QList<SimService> services;
    QList<Stream> streams;
    // Connected at system level by the operating system or another application: it does not advertise, and a
    // scan finds it only through the connected-peripherals query.
    bool heldByOther = false;
    // Off, no scan reports the device, though a connection request still reaches it in range: a device that
    // reconnects straight to the central it knows without being seen advertising.
    bool advertises = true;

    const SimService* service(const BleUuid& uuid) const;
    const SimCharacteristic* characteristic(const BleUuid& service, const BleUuid& characteristic) const;
    void setValue(const BleUuid& service, const BleUuid& characteristic, const QByteArray& value);
    bool offersAnyService(const QList<BleUuid>& uuids) const;

    // The next value of a stream at `now`.
    virtual QByteArray sample(const BleUuid& characteristic, double now);
    // A write from the central; the answer is what the device sends back (indications, notifications).
    virtual QList<SimNotification> written(const BleUuid& service, const BleUuid& characteristic,
                                           const QByteArray& value, double now);
    // Whether the device takes a write now (a strict trainer refuses one while a request is unanswered).
    virtual bool acceptsWrite(const BleUuid& service, const BleUuid& characteristic) const;
    // How long after a write the device sends its answers.
    virtual double answerDelaySeconds() const { return 0.0; }
    // A value the device sent reached the radio (delivered or not, as subscriptions have it).
    virtual void delivered(const BleUuid& service, const BleUuid& characteristic);
    // The link came up or went down.
    virtual void linkChanged(bool up, double now);
    // Restarts the device's own counters (a treadmill's distance), as a device does when it is switched on.
    virtual void restartCounters();

protected:
    void addService(BleUuid uuid, QList<SimCharacteristic> characteristics);
    void addDeviceInformation(const QString& manufacturer, const QString& model, const QString& firmware,
                              const QString& hardware = {}, const QString& software = {},
                              const QString& serial = QStringLiteral("SN-0000-0001"));
    void addBattery(std::uint8_t percent);

private:
    DeviceId id_;
    std::optional<QString> name_;
};
