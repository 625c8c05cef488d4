#pragma once
// The links to the devices: the radio's state and the status line, scanning and the discovery filter,
// connecting and letting go, the devices remembered from the last session, and reconnecting a link that
// dropped (giving up on one that stays away). What a link's start and end mean for the trainer, the readings
// and the workout is handed on through the hooks. Main thread only.
//
// Work of the radio's callbacks runs as main-thread tasks, in the order the events arrived.
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Bluetooth/BleCentral.hpp"
#include "SensorStore/PostedTasks.hpp"
#include "Support/Clock.hpp"

class DeviceDirectory;
class Settings;
namespace equipment {
class EquipmentLog;
}
namespace links {
class LinkSupervisor;
}

class DeviceConnections final : public QObject {
    Q_OBJECT
public:
    static inline const QString rememberedDevicesKey = QStringLiteral("rememberedDevices");

    struct Hooks {
        std::function<bool()> workoutActive;
        // The device's link came up, before its services are asked for.
        std::function<void(const DeviceId&)> linkOpened;
        // The radio reports the device's link down, before the link is cleared.
        std::function<void(const DeviceId&)> linkClosed;
        // The rider takes back a device let go a moment ago: answers whether its link is still up.
        std::function<bool(const DeviceId&)> takeBackParting;
        // The rider lets the device go: its link is to be cancelled.
        std::function<void(const DeviceId&)> releaseLink;
        // The device is no longer ours (dropped: without being asked to).
        std::function<void(const DeviceId&, bool dropped)> linkEnded;
        // The last device of the workout is gone for good.
        std::function<void()> endWorkout;
    };
    DeviceConnections(BleCentral& central, DeviceDirectory& directory, Settings& settings, const Clock& clock,
                      Scheduler& scheduler, std::shared_ptr<equipment::EquipmentLog> equipment,
                      std::shared_ptr<links::LinkSupervisor> links, Hooks hooks, QObject* parent = nullptr);
    ~DeviceConnections() override;

    const QString& status() const { return status_; }
    // Why the devices are simulated, for the devices popover; empty on the real radio.
    QString radioHint() const;
    const QSet<QString>& remembered() const { return remembered_; }

    // Rebuilds the device list from the peripherals connected at system level, keeping the devices that are ours
    // or awaited, and starts scanning.
    void scan();
    // Makes the device ours (and remembered) and asks the radio for a link.
    void connectDevice(const DeviceId& id);
    // Forgets the device and releases its link.
    void disconnectDevice(const DeviceId& id);
    // Lets go of the devices whose wait after a drop ran out ("Lost " + name).
    void giveUpOnExpiredLinks();

    // The quit: every link and every wait for one is cancelled, then forgotten without status texts, equipment
    // log entries or reconnection decisions.
    void cancelAll();
    void forgetAll();

signals:
    void statusChanged();
    void radioChanged();

private:
    double now() const { return clock_.monotonicSeconds(); }
    void setStatus(const QString& text);
    // While Bluetooth is off its status stays on the line: the links that end with it say nothing over it.
    void setLinkStatus(const QString& text);
    void storeRemembered();
    void radioStateUpdated(AdapterState state);
    // The central moved to another radio: what belonged to the old one is forgotten.
    void radioReplaced();
    void discovered(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, int rssi);
    void restoreRememberedDevices();
    void awaitRemembered(const BlePeripheral& peripheral);
    void linkUp(const BlePeripheral& peripheral);
    void connectFailed(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    void linkDown(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    void clearPeripheralConnection(const DeviceId& id, const QString& statusText, bool dropped);

    BleCentral& central_;
    DeviceDirectory& directory_;
    Settings& settings_;
    const Clock& clock_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    std::shared_ptr<links::LinkSupervisor> links_;
    Hooks hooks_;

    QString status_ = QStringLiteral("Bluetooth starting…");
    QSet<QString> remembered_;
    QSet<DeviceId> awaitingRemembered_;
    bool restoredRemembered_ = false;
    PostedTasks tasks_;
    // Reconnection attempts waiting for their time; each leaves the list when it has run.
    std::map<std::uint64_t, ScheduledTask> retries_;
    std::uint64_t nextRetry_ = 0;
};
