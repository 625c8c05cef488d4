#pragma once
// The central of an application started without a Bluetooth adapter: the simulated devices, while BlueZ's
// object tree is watched for an adapter. When one appears and no simulated device is connected, the real radio
// takes over for the rest of the run ("Bluetooth adapter found: using real devices"); while simulated devices
// are connected it waits for them to be disconnected.
#include <functional>
#include <memory>

#include "Bluetooth/BleCentral.hpp"

class BluezObjects;
class SimulatedCentral;

class AdapterFallbackCentral final : public BleCentral {
    Q_OBJECT
public:
    // `makeReal` makes the real radio's central when an adapter appears.
    AdapterFallbackCentral(std::unique_ptr<SimulatedCentral> simulated, std::function<std::unique_ptr<BleCentral>()> makeReal,
                           QObject* parent = nullptr);
    ~AdapterFallbackCentral() override;

    AdapterState state() const override { return active().state(); }
    bool isSimulated() const override { return !real_; }
    bool standsInForAdapter() const override { return !real_; }
    bool adapterWaiting() const override { return !real_ && adapterSeen_; }

    void startScan() override { active().startScan(); }
    void stopScan() override { active().stopScan(); }
    bool isScanning() const override { return active().isScanning(); }
    QList<BlePeripheral> retrieveConnectedPeripherals(const QList<BleUuid>& services) override {
        return active().retrieveConnectedPeripherals(services);
    }
    QList<BlePeripheral> retrievePeripherals(const QList<DeviceId>& ids) override { return active().retrievePeripherals(ids); }
    void connectPeripheral(const DeviceId& id) override { active().connectPeripheral(id); }
    void cancelConnection(const DeviceId& id) override;
    void discoverServices(const DeviceId& id, const QList<BleUuid>& services) override {
        active().discoverServices(id, services);
    }
    void discoverCharacteristics(const DeviceId& id, const BleUuid& service,
                                 const std::optional<QList<BleUuid>>& only) override {
        active().discoverCharacteristics(id, service, only);
    }
    void readValue(const GattRef& characteristic) override { active().readValue(characteristic); }
    void setNotifyValue(const GattRef& characteristic, bool enabled) override { active().setNotifyValue(characteristic, enabled); }
    void writeValue(const GattRef& characteristic, const QByteArray& value, BleWriteType type) override {
        active().writeValue(characteristic, value, type);
    }

    SimulatedCentral& simulated() const { return *simulated_; }

private:
    BleCentral& active() const;
    void relay(BleCentral& from);
    void adapterStateSeen();
    void switchWhenFree();

    std::unique_ptr<SimulatedCentral> simulated_;
    std::function<std::unique_ptr<BleCentral>()> makeReal_;
    std::unique_ptr<BleCentral> real_;
    BluezObjects* bluez_ = nullptr;
    bool adapterSeen_ = false;
};
