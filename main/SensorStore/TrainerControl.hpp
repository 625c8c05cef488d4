#pragma once
// The trainer's control point from the radio's side: the control point adopted when a trainer's services are
// found, its one queue of requests, the answers and status notifications that come back, the Stop written
// before a trainer is let go, and the virtual gearing that writes through the same queue. ERG commands go
// through `erg()`. Main thread only.
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "Bluetooth/BleCentral.hpp"
#include "SensorStore/VirtualGearing.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"

class ControlPointQueue;
class ErgControl;
class LiveSnapshot;
namespace equipment {
class EquipmentLog;
}

class TrainerControl final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> targetWritten;  // usage counting of an ERG write
        std::function<void()> gradeWritten;   // usage counting of a gearing write
        // The device's name as the radio gave it, if any.
        std::function<std::optional<QString>(const DeviceId&)> nameOf;
        std::function<std::optional<double>()> trainerSpeedMps;
        // A trainer's control point was adopted (it may be back in the middle of a ride).
        std::function<void()> trainerAdopted;
        // The adopted trainer's link ended (dropped: without being asked to).
        std::function<void(bool dropped)> trainerLost;
    };
    TrainerControl(BleCentral& central, Scheduler& scheduler, const Clock& clock, const LiveSnapshot& snapshot,
                   std::shared_ptr<equipment::EquipmentLog> equipment, Hooks hooks, QObject* parent = nullptr);
    ~TrainerControl() override;

    ErgControl& erg() { return *erg_; }
    const ErgControl& erg() const { return *erg_; }
    VirtualGearing& gearing() { return gearing_; }
    const VirtualGearing& gearing() const { return gearing_; }
    bool hasControlPoint() const { return controlPoint_.has_value(); }

    // A Fitness Machine control point was found with these properties beside these machine characteristics.
    void adoptControlPoint(const GattRef& controlPoint, std::uint8_t properties, const QSet<BleUuid>& machineData);
    // An indication from a control point.
    void answered(const QByteArray& bytes, const DeviceId& id);
    // Fitness Machine Status: a trainer that withdraws control gets it asked for again, once.
    void machineStatus(const QByteArray& bytes, const DeviceId& id);

    // The device's link came up or went down.
    void linkOpened(const DeviceId& id);
    void linkClosed(const DeviceId& id);
    // The rider takes back a trainer let go a moment ago whose link is still up: answers whether it was.
    bool takeBackParting(const DeviceId& id);
    // The rider lets the device go: a trainer's Stop goes next and its link is cancelled once the Stop is
    // confirmed or 0.4 s after it was written; any other link is cancelled at once.
    void releaseLink(const DeviceId& id);
    // The device's link ended for good: a trainer takes its control point with it.
    void linkEnded(const DeviceId& id, bool dropped);

    // The quit: whether the trainer is owed its Stop, the Stop itself, and the links let go at once.
    bool stopOwed() const;
    void writeFinalStop(std::function<void()> written);
    void finishPendingCancels();
    void forgetQuietly();

signals:
    void ergAvailableChanged();
    void ergEngagedChanged();
    void ergStatusChanged();
    void ergTargetWattsChanged();
    void ergNotAppliedChanged();

private:
    // The ERG control announces one change for everything it holds; each published value announces its own.
    void ergChanged();
    std::shared_ptr<ControlPointQueue> makeControlQueue(const GattRef& controlPoint, BleWriteType type);
    void writeCompleted(const GattRef& ref, const std::optional<BleError>& error);
    void notifyStateUpdated(const GattRef& ref, bool enabled, const std::optional<BleError>& error);
    void cancelAfterStop(const DeviceId& id);
    void finishCancel(const DeviceId& id);

    BleCentral& central_;
    Scheduler& scheduler_;
    const Clock& clock_;
    Hooks hooks_;
    std::unique_ptr<ErgControl> erg_;
    struct ErgShown {
        bool available = false;
        bool engaged = false;
        QString status;
        int targetWatts = 0;
        bool notApplied = false;
    } ergShown_;  // what the ERG signals last announced
    std::optional<GattRef> controlPoint_;
    QSet<DeviceId> controlPointIndicating_;  // trainers whose control point indications are switched on
    std::optional<double> controlLostAt_;   // when the trainer last withdrew control
    struct PendingCancel {
        std::shared_ptr<ControlPointQueue> queue;  // the disconnected trainer's, until its Stop went out
        ScheduledTask timeout;
    };
    std::map<DeviceId, PendingCancel> pendingCancels_;
    VirtualGearing gearing_;
};
