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
#include <memory>
#include <optional>

#include "Bluetooth/BleCentral.hpp"
#include "SensorStore/DeviceList.hpp"
#include "SensorStore/DeviceListModel.hpp"
#include "SensorStore/SensorSnapshot.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "decode/measurements.hpp"

class Settings;
namespace distance {
class DistanceTracker;
}
namespace equipment {
class EquipmentLog;
struct EquipmentVerdict;
}
namespace links {
class LinkSupervisor;
}
namespace smoothing {
class PowerSmoother;
}

class SensorStore final : public QObject {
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
    // The devices come from the simulated radio (shown beside the device list; the status texts stay as they are).
    Q_PROPERTY(bool simulatedRadio READ simulatedRadio CONSTANT)
    Q_PROPERTY(DeviceListModel* devices READ devices CONSTANT)
    Q_PROPERTY(QStringList connectedDeviceNames READ connectedDeviceNames NOTIFY devicesChanged)

public:
    // Settings keys.
    static const QString stepSoundKey;               // "planStepSound"
    static const QString shareEquipmentReportsKey;   // "shareEquipmentReports"
    static const QString rememberedDevicesKey;       // "rememberedDevices"

    SensorStore(BleCentral& central, Settings& settings, const Clock& clock, Scheduler& scheduler,
                QObject* parent = nullptr);
    ~SensorStore() override;

    const SensorSnapshot& snapshot() const { return snapshot_; }
    const QString& status() const { return status_; }
    QList<BlePeripheral> peripherals() const;
    const QSet<DeviceId>& systemConnectedIDs() const { return systemConnectedIDs_; }
    const QSet<DeviceId>& connectedIDs() const { return connectedIDs_; }
    bool ergAvailable() const { return ergAvailable_; }
    const QString& ergStatus() const { return ergStatus_; }
    bool ergEngaged() const { return ergEngaged_; }
    int gear() const { return gear_; }
    // Virtual gearing applies: a bike trainer's control point is adopted, ERG holds no target, and no workout
    // other than a ride runs.
    bool gearingActive() const;
    // One gear easier (−1) or harder (+1) while gearing is active; the grade of the new gear is written at once.
    Q_INVOKABLE void shiftGear(int delta);
    int ergTargetWatts() const { return ergTargetWatts_; }
    int ergOffsetWatts() const { return ergOffsetWatts_; }
    const QString& pushStatus() const { return pushStatus_; }
    bool stepSound() const { return stepSound_; }
    void setStepSound(bool on);
    bool shareEquipmentReports() const { return shareEquipmentReports_; }
    void setShareEquipmentReports(bool on);
    int rideSteer() const { return rideSteer_; }
    int rideAutopilotPresses() const { return rideAutopilotPresses_; }
    bool simulatedRadio() const { return central_.isSimulated(); }
    DeviceListModel* devices() { return &deviceModel_; }
    const QSet<QString>& remembered() const { return remembered_; }
    const std::shared_ptr<equipment::EquipmentLog>& equipment() const { return equipment_; }
    // The time handed to the core.
    double now() const { return clock_.monotonicSeconds(); }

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

private:
    // Published values change only through these, which announce (and log) each change.
    void setStatus(const QString& text);
    void setErgStatus(const QString& text);
    void setPushStatus(const QString& text);
    void setErgAvailable(bool on);
    void setErgEngaged(bool on);
    void setRideSteer(int steer);
    template <typename T>
    void setSnapshotField(T SensorSnapshot::*field, T value);
    void setConnected(const DeviceId& id, bool ours);
    void setSystemConnected(QSet<DeviceId> ids);
    void storeRemembered();
    void refreshDevices();

    // Runs `work` as a main-thread task while the store lives.
    void post(std::function<void()> work);
    void refreshReadouts();

    // Discovery and connection.
    void radioStateUpdated(AdapterState state);
    void discovered(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, int rssi);
    void linkUp(const BlePeripheral& peripheral);
    void connectFailed(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    void linkDown(const BlePeripheral& peripheral, const std::optional<BleError>& error);
    void restoreRememberedDevices();
    void awaitRemembered(const BlePeripheral& peripheral);
    void remember(const BlePeripheral& peripheral);
    void clearPeripheralConnection(const DeviceId& id, const QString& statusText, bool dropped);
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
    void send(const QByteArray& bytes);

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
    void setHeartRate(double bpm);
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
    bool ergAvailable_ = false;
    QString ergStatus_ = QStringLiteral("Connect a trainer to enable ERG");
    bool ergEngaged_ = false;
    int gear_;
    int ergTargetWatts_ = 150;
    int ergOffsetWatts_ = 0;
    QString pushStatus_;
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
    std::optional<GattRef> controlPoint_;
    BleWriteType controlWriteType_ = BleWriteType::WithResponse;  // what the control point's properties allow
    std::optional<double> trainerSpeedMps_;
    QSet<DeviceId> rideControllers_;
    QHash<DeviceId, std::uint32_t> ridePressed_;  // per Zwift Ride unit, the buttons of its last change
    std::optional<double> simGrade_;   // the grade last written while gearing is active
    std::optional<double> simSentAt_;
    bool gearingWasActive_ = false;

    // Readings.
    std::optional<double> lastHeartRate_;
    std::optional<double> lastTelemetry_;
    std::optional<double> lastTreadmillData_;
    bool loggedFootpodSkip_ = false;
    QHash<DeviceId, decode::CrankHistory> crankHistories_;
    std::shared_ptr<smoothing::PowerSmoother> powerSmoother_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    std::shared_ptr<links::LinkSupervisor> links_;
    std::shared_ptr<distance::DistanceTracker> distance_;

    std::vector<ScheduledTask> retries_;
    ScheduledTask readoutTimer_;
    // Posted tasks check this before touching the store.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    // Accessors for QML.
    QVariantList peripheralsValue() const;
    QStringList systemConnectedIDsValue() const;
    QStringList connectedIDsValue() const;
};
