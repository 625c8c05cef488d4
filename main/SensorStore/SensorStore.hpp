#pragma once
// The live centre of the application and the one object the views and the window know. It owns the parts that
// do the work (see README.md): the device directory, links and services, the telemetry, the trainer control
// with its virtual gearing, the Zwift Ride controls and the workout session. It publishes the one
// SensorSnapshot and the properties the views bind, and forwards every command to the part whose job it is.
// Main thread only.
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <optional>

#include "Bluetooth/BleCentral.hpp"
#include "SensorStore/DeviceDirectory.hpp"
#include "SensorStore/DeviceConnections.hpp"
#include "SensorStore/DeviceServices.hpp"
#include "SensorStore/LiveSnapshot.hpp"
#include "SensorStore/PostedTasks.hpp"
#include "SensorStore/RideControls.hpp"
#include "SensorStore/Telemetry.hpp"
#include "SensorStore/TrainerControl.hpp"
#include "SensorStore/WorkoutServices.hpp"
#include "SensorStore/WorkoutSession.hpp"
#include "Support/Clock.hpp"
#include "Support/QuitSeams.hpp"
#include "Support/Scheduler.hpp"
#include "recording/ftp_estimate.hpp"

class Settings;
namespace equipment {
class EquipmentLog;
struct EquipmentVerdict;
}
namespace links {
class LinkSupervisor;
}
namespace plan {
class WorkoutPlan;
}
namespace recording {
class WorkoutRecording;
}

class SensorStore final : public QObject, public WorkoutQuitState, public QuitTeardown {
    Q_OBJECT
    Q_PROPERTY(SensorSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariantList peripherals READ peripheralsValue NOTIFY peripheralsChanged)
    Q_PROPERTY(QStringList systemConnectedIDs READ systemConnectedIDsValue NOTIFY systemConnectedIDsChanged)
    Q_PROPERTY(QStringList connectedIDs READ connectedIDsValue NOTIFY connectedIDsChanged)
    // The devices of ours whose link is up or coming up: not those waiting while Bluetooth is unavailable.
    Q_PROPERTY(QStringList linkedIDs READ linkedIDsValue NOTIFY linkedIDsChanged)
    Q_PROPERTY(bool ergAvailable READ ergAvailable NOTIFY ergAvailableChanged)
    Q_PROPERTY(QString ergStatus READ ergStatus NOTIFY ergStatusChanged)
    Q_PROPERTY(bool ergEngaged READ ergEngaged NOTIFY ergEngagedChanged)
    // ERG holds a target the trainer has not taken.
    Q_PROPERTY(bool ergNotApplied READ ergNotApplied NOTIFY ergNotAppliedChanged)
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
    // What the rider should know about keeping workouts on disk, in one line for the canvas; empty when nothing.
    Q_PROPERTY(QString journalNotice READ journalNotice NOTIFY journalNoticeChanged)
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
    static inline const QString& stepSoundKey = PlanFollower::stepSoundKey;                          // "planStepSound"
    static inline const QString& shareEquipmentReportsKey = DeviceDirectory::shareEquipmentReportsKey;  // "shareEquipmentReports"
    static inline const QString& rememberedDevicesKey = DeviceConnections::rememberedDevicesKey;             // "rememberedDevices"

    SensorStore(BleCentral& central, Settings& settings, const Clock& clock, Scheduler& scheduler,
                WorkoutServices services = WorkoutServices::shared(), QObject* parent = nullptr);
    ~SensorStore() override;

    const SensorSnapshot& snapshot() const { return snapshot_.value(); }
    const QString& status() const { return connections_.status(); }
    QList<BlePeripheral> peripherals() const { return directory_.peripherals(); }
    const QSet<DeviceId>& systemConnectedIDs() const { return directory_.systemConnected(); }
    const QSet<DeviceId>& connectedIDs() const { return directory_.connected(); }
    QSet<DeviceId> linkedIDs() const { return directory_.linked(); }
    bool ergAvailable() const;
    const QString& ergStatus() const;
    bool ergEngaged() const;
    bool ergNotApplied() const;
    int gear() const { return trainer_.gearing().gear(); }
    // Virtual gearing applies: a bike trainer's control point is adopted, ERG holds no target, and no workout
    // other than a ride runs.
    bool gearingActive() const { return trainer_.gearing().active(); }
    // One gear easier (−1) or harder (+1) while gearing is active; the grade of the new gear is written at once.
    Q_INVOKABLE void shiftGear(int delta) { trainer_.gearing().shift(delta); }
    int ergTargetWatts() const;
    int ergOffsetWatts() const { return session_.plans().ergOffsetWatts(); }
    const QString& pushStatus() const;
    bool stepSound() const { return session_.plans().stepSound(); }
    void setStepSound(bool on) { session_.plans().setStepSound(on); }
    bool shareEquipmentReports() const { return directory_.shareEquipmentReports(); }
    void setShareEquipmentReports(bool on) { directory_.setShareEquipmentReports(on); }
    int rideSteer() const { return ride_.steer(); }
    int rideAutopilotPresses() const { return ride_.autopilotPresses(); }
    bool simulatedRadio() const { return central_.isSimulated(); }
    QString radioHint() const { return connections_.radioHint(); }
    DeviceListModel* devices() { return directory_.model(); }
    const QSet<QString>& remembered() const { return connections_.remembered(); }
    const std::shared_ptr<equipment::EquipmentLog>& equipment() const { return equipment_; }
    // The time handed to the core.
    double now() const { return clock_.monotonicSeconds(); }

    // The workout session: a run, a ride or a mock swim, free or following a plan.
    bool workoutRunning() const override { return snapshot_.workoutActive(); }
    void startWorkout(recording::WorkoutMode mode) { session_.start(mode); }
    // QML's start buttons: "Running", "Biking" or "MockSwim".
    Q_INVOKABLE void startWorkoutNamed(const QString& mode);
    // Starts a ride for a bike plan and a run for a run plan, or follows the plan in the running workout.
    void startWorkout(const std::shared_ptr<plan::WorkoutPlan>& plan) { session_.start(plan); }
    // Whether the plan suits the running workout (any plan does when none runs).
    bool fits(const plan::WorkoutPlan& plan) const { return session_.plans().fits(plan); }
    const std::shared_ptr<plan::WorkoutPlan>& plan() const { return session_.plans().plan(); }
    bool followingPlan() const { return plan() != nullptr; }
    // Leaves the plan; the workout goes on.
    Q_INVOKABLE void endPlan() { session_.plans().leave(); }
    Q_INVOKABLE void stopWorkout() override { session_.stop(); }
    const std::optional<recording::FtpEstimate>& ftpPrompt() const { return session_.plans().ftpPrompt(); }
    // The result sheet was dismissed.
    Q_INVOKABLE void clearFtpPrompt() { session_.plans().setFtpPrompt(std::nullopt); }

    // Trainer ERG control: the manual switch and ± buttons, or the rider's word on the plan's ERG.
    Q_INVOKABLE void requestErgControl();
    Q_INVOKABLE void toggleErgEngaged() { session_.plans().toggleErg(); }
    Q_INVOKABLE void adjustErgTarget(int delta) { session_.plans().adjustErg(delta); }

    // The finished workout waiting to be pushed.
    std::shared_ptr<recording::WorkoutRecording> pendingPush() const;
    bool hasPendingPush() const { return pendingPush() != nullptr; }
    std::optional<QString> pendingWorkoutId() const override;
    Q_INVOKABLE void pushPendingWorkout();
    Q_INVOKABLE void discardPendingPush();
    // "Quit Without Pushing": the running workout and the pending push are let go, their journals with them.
    void discardWorkout() override { session_.discard(); }
    // The account server took the pending push with this workout id (its upload job answered): the workout is
    // safe there, so its journal goes, while it stays pending for this session and its upload can be followed.
    void pendingHandedOver(const QString& workoutId) { session_.pendingHandedOver(workoutId.toStdString()); }
    // The note typed for the pending push, kept on disk with it.
    void setPendingNote(const QString& note) { session_.setPendingNote(note.toStdString()); }
    // That the pending push is not being saved, and why; empty while its journal keeps up.
    QString pendingTrouble() const { return session_.pendingTrouble(); }
    // The seconds of a pending push restored at launch that its journal could not give back.
    std::int64_t pendingLostSeconds() const;
    QString journalNotice() const { return session_.journalNotice(); }

    // Quit: stop ERG, wait, release every link.
    bool needsQuitTeardown() const override { return !directory_.connected().isEmpty(); }
    void beginQuitTeardown(std::function<void()> completion) override;
    void shutdown();

    // Rebuilds the device list from the peripherals connected at system level, keeping the devices that are ours
    // or awaited, and starts scanning.
    Q_INVOKABLE void scan() { connections_.scan(); }
    // Makes the device ours (and remembered) and asks the radio for a link.
    Q_INVOKABLE void connectDevice(const QString& id) { connections_.connectDevice(id); }
    // Forgets the device and releases its link.
    Q_INVOKABLE void disconnectDevice(const QString& id) { connections_.disconnectDevice(id); }

    // The found devices with their link: ours, then those held by others, then the available ones.
    std::vector<ListedDevice> listedDevices() const { return directory_.listedDevices(); }
    // Manufacturer · model · fw firmware, from the device's Device Information; absent when none was read.
    std::optional<QString> deviceDetail(const DeviceId& id) const { return directory_.deviceDetail(id); }
    Q_INVOKABLE QString deviceDetailText(const QString& id) const { return deviceDetail(id).value_or(QString()); }
    QStringList connectedDeviceNames() const { return directory_.connectedDeviceNames(); }
    // The device report of the last workout, when the user shares equipment reports and the workout used a device.
    std::optional<std::string> equipmentReport(const std::vector<equipment::EquipmentVerdict>& verdicts) const {
        return directory_.equipmentReport(verdicts);
    }

signals:
    void snapshotChanged();
    void statusChanged();
    void peripheralsChanged();
    void systemConnectedIDsChanged();
    void connectedIDsChanged();
    void linkedIDsChanged();
    void ergAvailableChanged();
    void ergStatusChanged();
    void ergEngagedChanged();
    void ergNotAppliedChanged();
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
    void journalNoticeChanged();
    void ftpPromptChanged();
    void radioChanged();

private:
    // Every notification reaches the part whose job it is, in the order the radio delivered them.
    void routeValue(const GattRef& ref, const std::optional<QByteArray>& value, const std::optional<BleError>& error);
    // Each part announces its own changes; the store publishes them under its property names.
    void publishChanges();

    BleCentral& central_;
    const Clock& clock_;
    Scheduler& scheduler_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    std::shared_ptr<links::LinkSupervisor> links_;

    LiveSnapshot snapshot_;
    DeviceDirectory directory_;
    Telemetry telemetry_;
    TrainerControl trainer_;
    RideControls ride_;
    WorkoutSession session_;
    DeviceConnections connections_;
    DeviceServices deviceServices_;
    PostedTasks tasks_;
    ScheduledTask quitTeardown_;

    // Accessors for QML.
    QVariantList peripheralsValue() const;
    QStringList systemConnectedIDsValue() const;
    QStringList connectedIDsValue() const;
    QStringList linkedIDsValue() const;
    QVariant ftpPromptValue() const;
};
