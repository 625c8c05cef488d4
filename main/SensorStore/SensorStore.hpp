#pragma once
// The live centre of the application: the Bluetooth central's only user. It finds, filters, connects and
// remembers devices, subscribes to what they offer, routes every notification through the core's decoders into
// the one published SensorSnapshot, and lists the devices for the views. Main thread only.
//
// Work of the radio's callbacks and of the readout timer runs as main-thread tasks posted on the Scheduler, in
// the order the events arrived. Every time handed to the core is `now()`: the Clock's monotonic seconds.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

#include "Bluetooth/BleCentral.hpp"
#include "SensorStore/DeviceList.hpp"
#include "SensorStore/DeviceListModel.hpp"
#include "SensorStore/SensorSnapshot.hpp"
#include "SensorStore/WorkoutServices.hpp"
#include "SensorStore/WorkoutSession.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/QuitSeams.hpp"
#include "decode/measurements.hpp"
#include "plan/erg_driver.hpp"
#include "recording/ftp_estimate.hpp"

class ControlPointQueue;
class ErgControl;
class PendingPush;
class Settings;
namespace distance {
class DistanceTracker;
}
namespace equipment {
class EquipmentLog;
struct EquipmentVerdict;
}
namespace landscape {
class LandscapeTravel;
}
namespace links {
class LinkSupervisor;
}
namespace smoothing {
class PowerSmoother;
}

class SensorStore final : public QObject, public WorkoutQuitState, public QuitTeardown {
    Q_OBJECT
    Q_PROPERTY(SensorSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariantList peripherals READ peripheralsValue NOTIFY peripheralsChanged)
    Q_PROPERTY(QStringList systemConnectedIDs READ systemConnectedIDsValue NOTIFY systemConnectedIDsChanged)
    Q_PROPERTY(QStringList connectedIDs READ connectedIDsValue NOTIFY connectedIDsChanged)
    Q_PROPERTY(bool ergAvailable READ ergAvailable NOTIFY ergAvailableChanged)
    Q_PROPERTY(QString ergStatus READ ergStatus NOTIFY ergStatusChanged)
    Q_PROPERTY(bool ergEngaged READ ergEngaged NOTIFY ergEngagedChanged)
    Q_PROPERTY(int gear READ gear NOTIFY gearChanged)
    Q_PROPERTY(bool gearingActive READ gearingActive NOTIFY gearingActiveChanged)
    Q_PROPERTY(int ergTargetWatts READ ergTargetWatts NOTIFY ergTargetWattsChanged)
    Q_PROPERTY(int ergOffsetWatts READ ergOffsetWatts NOTIFY ergOffsetWattsChanged)
    Q_PROPERTY(QString pushStatus READ pushStatus NOTIFY pushStatusChanged)
    Q_PROPERTY(bool stepSound READ stepSound WRITE setStepSound NOTIFY stepSoundChanged)
    Q_PROPERTY(bool shareEquipmentReports READ shareEquipmentReports WRITE setShareEquipmentReports NOTIFY shareEquipmentReportsChanged)
    Q_PROPERTY(int rideSteer READ rideSteer NOTIFY rideSteerChanged)
    Q_PROPERTY(int rideAutopilotPresses READ rideAutopilotPresses NOTIFY rideAutopilotPressesChanged)
    Q_PROPERTY(bool workoutRunning READ workoutRunning NOTIFY workoutRunningChanged)
    Q_PROPERTY(bool followingPlan READ followingPlan NOTIFY planChanged)
    Q_PROPERTY(bool hasPendingPush READ hasPendingPush NOTIFY pendingPushChanged)
    // The ramp test's result for the result sheet (a map as the snapshot's ftpResult); undefined when none.
    Q_PROPERTY(QVariant ftpPrompt READ ftpPromptValue NOTIFY ftpPromptChanged)
    // The devices come from the simulated radio (shown beside the device list; the status texts stay as they are).
    Q_PROPERTY(bool simulatedRadio READ simulatedRadio NOTIFY radioChanged)
    // Why the devices are simulated, for the devices popover; empty on the real radio or when asked for.
    Q_PROPERTY(QString radioHint READ radioHint NOTIFY radioChanged)
    Q_PROPERTY(DeviceListModel* devices READ devices CONSTANT)
    Q_PROPERTY(QStringList connectedDeviceNames READ connectedDeviceNames NOTIFY devicesChanged)

public:
    // Settings keys.
    static const QString stepSoundKey;               // "planStepSound"
    static const QString shareEquipmentReportsKey;   // "shareEquipmentReports"
    static const QString rememberedDevicesKey;       // "rememberedDevices"

    SensorStore(BleCentral& central, Settings& settings, const Clock& clock, Scheduler& scheduler,
                WorkoutServices services = WorkoutServices::shared(), QObject* parent = nullptr);
    ~SensorStore() override;

    const SensorSnapshot& snapshot() const { return snapshot_; }
    const QString& status() const { return status_; }
    QList<BlePeripheral> peripherals() const;
    const QSet<DeviceId>& systemConnectedIDs() const { return systemConnectedIDs_; }
    const QSet<DeviceId>& connectedIDs() const { return connectedIDs_; }
    bool ergAvailable() const;
    const QString& ergStatus() const;
    bool ergEngaged() const;
    int gear() const { return gear_; }
    // Virtual gearing applies: a bike trainer's control point is adopted, ERG holds no target, and no workout
    // other than a ride runs.
    bool gearingActive() const;
    // One gear easier (−1) or harder (+1) while gearing is active; the grade of the new gear is written at once.
    Q_INVOKABLE void shiftGear(int delta);
    int ergTargetWatts() const;
    int ergOffsetWatts() const { return ergOffsetWatts_; }
    const QString& pushStatus() const;
    bool stepSound() const { return stepSound_; }
    void setStepSound(bool on);
    bool shareEquipmentReports() const { return shareEquipmentReports_; }
    void setShareEquipmentReports(bool on);
    int rideSteer() const { return rideSteer_; }
    int rideAutopilotPresses() const { return rideAutopilotPresses_; }
    bool simulatedRadio() const { return central_.isSimulated(); }
    QString radioHint() const;
    DeviceListModel* devices() { return &deviceModel_; }
    const QSet<QString>& remembered() const { return remembered_; }
    const std::shared_ptr<equipment::EquipmentLog>& equipment() const { return equipment_; }
    // The time handed to the core.
    double now() const { return clock_.monotonicSeconds(); }

    // The workout session (SensorStoreWorkout.cpp): a run, a ride or a mock swim, free or following a plan.
    bool workoutRunning() const override { return snapshot_.workoutActive; }
    void startWorkout(recording::WorkoutMode mode);
    // QML's start buttons: "Running", "Biking" or "MockSwim".
    Q_INVOKABLE void startWorkoutNamed(const QString& mode);
    // Plans (SensorStorePlan.cpp). Starts a ride for a bike plan and a run for a run plan, or follows the plan in
    // the running workout.
    void startWorkout(const std::shared_ptr<plan::WorkoutPlan>& plan);
    // Whether the plan suits the running workout (any plan does when none runs).
    bool fits(const plan::WorkoutPlan& plan) const;
    const std::shared_ptr<plan::WorkoutPlan>& plan() const { return session_.plan; }
    bool followingPlan() const { return session_.plan != nullptr; }
    // Leaves the plan; the workout goes on.
    Q_INVOKABLE void endPlan();
    Q_INVOKABLE void stopWorkout() override;
    const std::optional<recording::FtpEstimate>& ftpPrompt() const { return ftpPrompt_; }
    // The result sheet was dismissed.
    Q_INVOKABLE void clearFtpPrompt() { setFtpPrompt(std::nullopt); }

    // Trainer ERG control (SensorStoreErg.cpp).
    Q_INVOKABLE void requestErgControl();
    Q_INVOKABLE void toggleErgEngaged();
    Q_INVOKABLE void adjustErgTarget(int delta);

    // The finished workout waiting to be pushed (SensorStoreWorkout.cpp).
    std::shared_ptr<recording::WorkoutRecording> pendingPush() const;
    bool hasPendingPush() const { return pendingPush() != nullptr; }
    std::optional<QString> pendingWorkoutId() const override;
    Q_INVOKABLE void pushPendingWorkout();
    Q_INVOKABLE void discardPendingPush();
    // "Quit Without Pushing": the running workout and the pending push are let go, their journals with them.
    void discardWorkout() override;

    // Quit (SensorStoreQuit.cpp): stop ERG, wait, release every link.
    bool needsQuitTeardown() const override { return !connectedIDs_.isEmpty(); }
    void beginQuitTeardown(std::function<void()> completion) override;
    void shutdown();

    // Rebuilds the device list from the peripherals connected at system level and starts scanning.
    Q_INVOKABLE void scan();
    // Makes the device ours (and remembered) and asks the radio for a link.
    Q_INVOKABLE void connectDevice(const QString& id);
    // Forgets the device and releases its link.
    Q_INVOKABLE void disconnectDevice(const QString& id);

    // The found devices with their link: ours, then those held by others, then the available ones.
    std::vector<ListedDevice> listedDevices() const;
    // Manufacturer · model · fw firmware, from the device's Device Information; absent when none was read.
    std::optional<QString> deviceDetail(const DeviceId& id) const;
    Q_INVOKABLE QString deviceDetailText(const QString& id) const { return deviceDetail(id).value_or(QString()); }
    QStringList connectedDeviceNames() const;
    // The device report of the last workout, when the user shares equipment reports and the workout used a device.
    std::optional<std::string> equipmentReport(const std::vector<equipment::EquipmentVerdict>& verdicts) const;

signals:
    void snapshotChanged();
    void statusChanged();
    void peripheralsChanged();
    void systemConnectedIDsChanged();
    void connectedIDsChanged();
    void ergAvailableChanged();
    void ergStatusChanged();
    void ergEngagedChanged();
    void gearChanged();
    void gearingActiveChanged();
    void ergTargetWattsChanged();
    void ergOffsetWattsChanged();
    void pushStatusChanged();
    void stepSoundChanged();
    void shareEquipmentReportsChanged();
    void rideSteerChanged();
    void rideAutopilotPressesChanged();
    void devicesChanged();
    void workoutRunningChanged();
    void planChanged();
    void pendingPushChanged();
    void ftpPromptChanged();
    void radioChanged();

private:
    // Published values change only through these, which announce (and log) each change.
    void setStatus(const QString& text);
    void setErgOffset(int watts);
    void setFtpPrompt(std::optional<recording::FtpEstimate> estimate);
    void setRideSteer(int steer);
    template <typename T>
    void setSnapshotField(T SensorSnapshot::*field, T value) {
        if (snapshot_.*field == value) return;
        snapshot_.*field = std::move(value);
        emit snapshotChanged();
        if constexpr (std::is_same_v<T, bool>) {
            if (field == &SensorSnapshot::workoutActive) emit workoutRunningChanged();
        }
    }
    void setConnected(const DeviceId& id, bool ours);
    void setSystemConnected(QSet<DeviceId> ids);
    void storeRemembered();
    void refreshDevices();

    // Runs `work` as a main-thread task while the store lives.
    void post(std::function<void()> work);
    void refreshReadouts();

    // Discovery and connection.
    void radioStateUpdated(AdapterState state);
    // The central moved to another radio: what belonged to the old one is forgotten.
    void radioReplaced();
    void discovered(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, int rssi);
    void linkUp(const BlePeripheral& peripheral);
    void connectFailed(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    void linkDown(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    void restoreRememberedDevices();
    void awaitRemembered(const BlePeripheral& peripheral);
    void remember(const BlePeripheral& peripheral);
    void clearPeripheralConnection(const DeviceId& id, const QString& statusText, bool dropped);
    void setLinkStatus(const QString& text);
    void resetTelemetry();
    // Lets go of the devices whose wait after a drop ran out ("Lost " + name); run by the workout tick.
    void giveUpOnExpiredLinks();
    bool isListed(const DeviceId& id) const { return peripheralOrder_.contains(id); }
    // The name as status and log texts show it (cleaned), or the fallback.
    QString nameOr(const DeviceId& id, const QString& fallback) const;
    std::optional<std::string> equipmentName(const DeviceId& id) const;

    // Services, characteristics and the control-point write.
    void servicesDiscovered(const DeviceId& id, const QList<BleUuid>& services, const std::optional<BleError>& error);
    void characteristicsDiscovered(const DeviceId& id, const BleUuid& service,
                                   const QList<BleCharacteristic>& characteristics);
    void markControlPoint(const GattRef& controlPoint, std::uint8_t properties, const QSet<BleUuid>& machineData);
    // The control point's queue of requests, writing to that control point.
    std::shared_ptr<ControlPointQueue> makeControlQueue(const GattRef& controlPoint, BleWriteType type);
    void controlWriteCompleted(const GattRef& ref, const std::optional<BleError>& error);
    void notifyStateUpdated(const GattRef& ref, bool enabled, const std::optional<BleError>& error);
    // Fitness Machine Status: a trainer that withdraws control gets it asked for again, once.
    void handleMachineStatus(const QByteArray& bytes, const DeviceId& id);
    // Disconnecting the trainer: its Stop goes next; its link is cancelled once the Stop is confirmed or 0.4 s
    // after it was written.
    void cancelAfterStop(const DeviceId& id);
    void finishCancel(const DeviceId& id);

    // The workout tick and plan following.
    void tickWorkout();
    void writeJournal();
    void restoreFromJournal();
    bool engineIsRunning(double at) const;
    void updateLandscapeTravel(double at);
    void updatePlan(double at);
    void applyPlanErgNow();
    void clearPlanReadout();
    void setPlan(std::shared_ptr<plan::WorkoutPlan> plan);
    bool bikeWorkoutRunning() const;

    // ERG decisions.
    void apply(const plan::ErgAction& action);
    void releaseErg(const QString& reason);
    void ergChanged();

    // Virtual gearing.
    void installGearKeys();
    void announceGearingActive();
    void updateGearing(bool force);

    // Notification routing.
    void valueUpdated(const GattRef& ref, const std::optional<QByteArray>& value, const std::optional<BleError>& error);
    void deviceInfoRead(const DeviceId& id, const BleUuid& characteristic, const QByteArray& bytes);
    void handleControlResponse(const QByteArray& bytes, const DeviceId& id);
    void consume(const QByteArray& bytes, const BleUuid& characteristic, const DeviceId& id);
    void consumeRideControls(const QByteArray& bytes, const DeviceId& id);
    void setPower(double watts);
    void setCadence(double rpm);
    void setSpeed(double mps);
    void setHeartRate(double bpm);
    // Values last set more than 3 s ago become 0.
    void expireQuietReadings();
    void trackDistance(std::optional<double> machineMeters);

    BleCentral& central_;
    Settings& settings_;
    const Clock& clock_;
    Scheduler& scheduler_;

    // Published.
    SensorSnapshot snapshot_;
    QString status_ = QStringLiteral("Bluetooth starting…");
    QSet<DeviceId> systemConnectedIDs_;
    QSet<DeviceId> connectedIDs_;
    int gear_;
    int ergOffsetWatts_ = 0;
    std::optional<recording::FtpEstimate> ftpPrompt_;
    bool stepSound_;
    bool shareEquipmentReports_;
    int rideSteer_ = 0;
    int rideAutopilotPresses_ = 0;

    // The peripherals known to the store (latest names) and the device list's order.
    QHash<DeviceId, BlePeripheral> known_;
    QList<DeviceId> peripheralOrder_;
    QSet<QString> remembered_;
    QSet<DeviceId> awaitingRemembered_;
    bool restoredRemembered_ = false;
    DeviceListModel deviceModel_;

    // Trainer control.
    std::unique_ptr<ErgControl> erg_;
    struct ErgShown {
        bool available = false;
        bool engaged = false;
        QString status;
        int targetWatts = 0;
    } ergShown_;  // what the ERG properties last announced
    std::optional<GattRef> controlPoint_;
    QSet<DeviceId> controlPointIndicating_;  // trainers whose control point indications are switched on
    std::optional<double> controlLostAt_;   // when the trainer last withdrew control
    struct PendingCancel {
        std::shared_ptr<ControlPointQueue> queue;  // the disconnected trainer's, until its Stop went out
        ScheduledTask timeout;
    };
    std::map<DeviceId, PendingCancel> pendingCancels_;
    std::shared_ptr<plan::PlanErgDriver> planErg_;
    std::optional<double> trainerSpeedMps_;
    QSet<DeviceId> rideControllers_;
    QHash<DeviceId, std::uint32_t> ridePressed_;  // per Zwift Ride unit, the buttons of its last change
    std::optional<double> simGrade_;   // the grade last written while gearing is active
    std::optional<double> simSentAt_;
    bool gearingWasActive_ = false;

    // Readings. A power, cadence, speed or heart rate set more than 3 s ago reads 0 (its flag stays).
    std::optional<double> lastPower_;
    std::optional<double> lastCadence_;
    std::optional<double> lastSpeed_;
    std::optional<double> lastHeartRate_;
    std::optional<double> lastTelemetry_;
    std::optional<double> lastTreadmillData_;
    bool loggedFootpodSkip_ = false;
    QHash<DeviceId, decode::CrankHistory> crankHistories_;
    std::shared_ptr<smoothing::PowerSmoother> powerSmoother_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    std::shared_ptr<links::LinkSupervisor> links_;
    std::shared_ptr<distance::DistanceTracker> distance_;
    std::shared_ptr<landscape::LandscapeTravel> landscape_;

    WorkoutServices services_;
    WorkoutSession session_;
    std::unique_ptr<PendingPush> pending_;
    ScheduledTask quitTeardown_;

    // Reconnection attempts waiting for their time; each leaves the list when it has run.
    std::map<std::uint64_t, ScheduledTask> retries_;
    std::uint64_t nextRetry_ = 0;
    ScheduledTask readoutTimer_;
    // Posted tasks check this before touching the store.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Accessors for QML.
    QVariantList peripheralsValue() const;
    QStringList systemConnectedIDsValue() const;
    QStringList connectedIDsValue() const;
    QVariant ftpPromptValue() const;
};
