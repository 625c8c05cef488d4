#pragma once
// The simulated radio: a BleCentral over a set of SimDevices, on the application's Scheduler and Clock. With the
// manual scheduler it runs on virtual time (tests); with the real one the devices stream like real ones.
// Every call the store makes is recorded in the journal; faults are played from a script or called directly.
#include <QPointer>
#include <map>
#include <memory>
#include <vector>

#include "Bluetooth/BleCentral.hpp"
#include "Simulation/SimDevice.hpp"
#include "Simulation/SimFault.hpp"
#include "Simulation/SimJournal.hpp"
#include "Simulation/SimWorld.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"

class SimulatedCentral final : public BleCentral {
    Q_OBJECT
public:
    // How long a connection takes to come up, and the spacing of discoveries after a scan starts.
    static constexpr double kConnectSeconds = 0.25;
    static constexpr double kDiscoverySpacingSeconds = 0.05;

    SimulatedCentral(Scheduler& scheduler, const Clock& clock, AdapterState initial = AdapterState::PoweredOn,
                     QObject* parent = nullptr);
    ~SimulatedCentral() override;

    // BleCentral
    AdapterState state() const override { return state_; }
    bool isSimulated() const override { return true; }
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

    // The devices and the rider behind them.
    SimDevice& addDevice(std::unique_ptr<SimDevice> device);
    SimDevice* device(const DeviceId& id) const;
    template <typename T>
    T* deviceAs(const DeviceId& id) const { return dynamic_cast<T*>(device(id)); }
    SimWorld& world() { return world_; }

    // Devices stream their own values while subscribed; off, only `send` and faults deliver values.
    void setStreaming(bool on);

    // Faults and events, now.
    void apply(const simfault::Action& fault);
    // Plays a script: each fault at its time after now.
    void play(const SimScript& script);
    // The device sends a value now (delivered while the central is subscribed to it).
    void send(const DeviceId& id, const SimNotification& notification);

    bool isLinked(const DeviceId& id) const;
    // Whether any device is linked.
    bool anyLinked() const;
    // Withdraws every pending connection request.
    void withdrawPending();
    bool isPending(const DeviceId& id) const;
    bool isSubscribed(const GattRef& characteristic) const;
    const SimJournal& journal() const { return journal_; }
    SimJournal calls(SimCall::Kind kind) const;
    void clearJournal() { journal_.clear(); }

private:
    enum class LinkState { Idle, Pending, Connected };
    struct Link {
        LinkState state = LinkState::Idle;
        bool reported = false;  // the central has told the store about it
        bool inRange = true;
        int failConnects = 0;
        QString failError;
        std::optional<QString> discoveryError;
        QList<BleUuid> services;  // discovered on this link
        std::vector<std::pair<GattRef, ScheduledTask>> subscriptions;
        ScheduledTask connectTask;
    };

    double now() const { return clock_.monotonicSeconds(); }
    SimCall& record(SimCall::Kind kind, const DeviceId& device = {});
    void deliver(std::function<void()> signal);
    Link* link(const DeviceId& id);
    const Link* link(const DeviceId& id) const;
    void setAdapterState(AdapterState state);
    void tryConnect(const DeviceId& id);
    void endLink(const DeviceId& id, const std::optional<BleError>& error);
    void reportDiscoveries();
    void startStream(const GattRef& ref, ScheduledTask& task);
    void deliverValue(const DeviceId& id, const SimNotification& notification);

    Scheduler& scheduler_;
    const Clock& clock_;
    AdapterState state_;
    bool scanning_ = false;
    bool streaming_ = true;
    SimWorld world_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    std::map<DeviceId, Link> links_;
    QList<DeviceId> seenThisScan_;
    std::vector<ScheduledTask> scanTasks_;
    std::vector<ScheduledTask> scriptTasks_;
    std::vector<ScheduledTask> answerTasks_;
    SimJournal journal_;
};
