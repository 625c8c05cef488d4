#pragma once
// The Bluetooth LE central as the sensor store uses it. Two backends implement it: the QtBluetooth (BlueZ)
// radio and the simulated devices. The store is the only caller.
//
// Contract shared by every backend:
// - Commands are called on the main thread and return at once. A command never emits a signal from inside
//   itself: every result arrives later as a signal, on the main thread, in the order the backend saw the events,
//   and in order per device.
// - After construction the backend emits `stateUpdated` once with its current state (queued), and again at
//   every change of the state.
// - Peripherals are known by a `DeviceId` (36 upper-case characters), stable across launches. A command for an
//   id the backend has never reported (by discovery or a retrieve call) is ignored.
// - A link keeps no discovery results or subscriptions across a reconnection: after `connected` the caller
//   discovers services and subscribes again.
#include <QList>
#include <QObject>
#include <optional>

#include "Bluetooth/BleTypes.hpp"

class BleCentral : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BleCentral() override = default;

    virtual AdapterState state() const = 0;
    // True for the simulated devices; the application marks them as simulated wherever it shows them.
    virtual bool isSimulated() const = 0;
    // Simulated only because no Bluetooth adapter was found; such a central moves to the real radio when one
    // appears (`radioChanged`) while none of its simulated devices is connected.
    virtual bool standsInForAdapter() const { return false; }
    // An adapter appeared while simulated devices are connected: it is used once they are disconnected.
    virtual bool adapterWaiting() const { return false; }

    // Scans for every advertising peripheral (no service filter) until `stopScan`; each peripheral is reported
    // about once per scan through `discovered`. Peripherals already connected at system level are not reported
    // (see `retrieveConnectedPeripherals`). Does nothing unless the state is PoweredOn.
    virtual void startScan() = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;

    // The peripherals connected at system level right now (by the operating system, another application or
    // this one) that offer at least one of `services`. Synchronous.
    virtual QList<BlePeripheral> retrieveConnectedPeripherals(const QList<BleUuid>& services) = 0;
    // The peripherals among `ids` that the system knows (in range or not), in the order of `ids`; unknown ids
    // are left out. Synchronous.
    virtual QList<BlePeripheral> retrievePeripherals(const QList<DeviceId>& ids) = 0;

    // Asks for a link. The request has no time-out: it stays pending (also while the device is out of range)
    // until `connected`, `connectFailed`, or `cancelConnection`.
    virtual void connectPeripheral(const DeviceId& id) = 0;
    // Withdraws a pending request or releases the link. A link that was up ends with `disconnected` without an
    // error; a withdrawn pending request reports nothing.
    virtual void cancelConnection(const DeviceId& id) = 0;

    // Service discovery for the given services (all of them when the list is empty); answered by
    // `servicesDiscovered`.
    virtual void discoverServices(const DeviceId& id, const QList<BleUuid>& services) = 0;
    // Characteristic discovery within one service: the listed characteristics, or every characteristic of the
    // service when `only` is absent (an empty list asks for none). Answered by `characteristicsDiscovered`.
    virtual void discoverCharacteristics(const DeviceId& id, const BleUuid& service,
                                         const std::optional<QList<BleUuid>>& only) = 0;

    // Reads a value; answered by `valueUpdated`.
    virtual void readValue(const GattRef& characteristic) = 0;
    // Switches notifications (or indications, as the characteristic offers) on or off; every value the
    // peripheral then sends arrives through `valueUpdated`. Answered by `notifyStateUpdated`.
    virtual void setNotifyValue(const GattRef& characteristic, bool enabled) = 0;
    // Writes a value; a write with response is answered by `writeCompleted`, one without response is not.
    virtual void writeValue(const GattRef& characteristic, const QByteArray& value, BleWriteType type) = 0;

signals:
    void stateUpdated(AdapterState state);
    void discovered(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, int rssi);
    void connected(const BlePeripheral& peripheral);
    // A connection request failed (also an error while a link was being set up). `error` absent: no reason given.
    void connectFailed(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    // A link ended. With an error the device or the radio ended it (a drop); without, it was asked for.
    void disconnected(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    // `services`: every service the peripheral lists now (also after an error: whatever was found).
    void servicesDiscovered(const DeviceId& id, const QList<BleUuid>& services, const std::optional<BleError>& error);
    // `characteristics`: the characteristics of `service` that were asked for and exist, in the peripheral's order.
    void characteristicsDiscovered(const DeviceId& id, const BleUuid& service,
                                   const QList<BleCharacteristic>& characteristics,
                                   const std::optional<BleError>& error);
    // A read answer or a notification/indication. `value` absent: the characteristic has no value.
    void valueUpdated(const GattRef& characteristic, const std::optional<QByteArray>& value,
                      const std::optional<BleError>& error);
    void writeCompleted(const GattRef& characteristic, const std::optional<BleError>& error);
    // The peripheral confirmed (or refused, with an error) switching notifications or indications on or off.
    void notifyStateUpdated(const GattRef& characteristic, bool enabled, const std::optional<BleError>& error);
    // The central now speaks for another radio (isSimulated, standsInForAdapter or adapterWaiting changed);
    // the new radio's state follows through `stateUpdated`.
    void radioChanged();
};
