#include "SensorStore/SensorStore.hpp"

#include <QCoreApplication>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <algorithm>

#include "SensorStore/DeviceFilter.hpp"
#include "SensorStore/GattIds.hpp"
#include "SensorStore/RadioText.hpp"
#include "Support/AppLog.hpp"
#include "Support/Settings.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/PendingPush.hpp"
#include "Workout/WorkoutJournal.hpp"
#include "distance/distance_tracker.hpp"
#include "equipment/device_report.hpp"
#include "equipment/equipment_log.hpp"
#include "gearing/virtual_gears.hpp"
#include "landscape/landscape_travel.hpp"
#include "links/link_supervisor.hpp"
#include "smoothing/power_smoother.hpp"

const QString SensorStore::stepSoundKey = QStringLiteral("planStepSound");
const QString SensorStore::shareEquipmentReportsKey = QStringLiteral("shareEquipmentReports");
const QString SensorStore::rememberedDevicesKey = QStringLiteral("rememberedDevices");

namespace {

constexpr double kReadoutSeconds = 0.5;

}  // namespace

SensorStore::SensorStore(BleCentral& central, Settings& settings, const Clock& clock, Scheduler& scheduler,
                         WorkoutServices services, QObject* parent)
    : QObject(parent),
      central_(central),
      settings_(settings),
      clock_(clock),
      scheduler_(scheduler),
      gear_(gearing::virtual_gear_default()),
      stepSound_(settings.value(SettingKey<bool>{stepSoundKey, true})),
      shareEquipmentReports_(settings.value(SettingKey<bool>{shareEquipmentReportsKey, false})),
      planErg_(plan::PlanErgDriver::create()),
      powerSmoother_(smoothing::PowerSmoother::create()),
      equipment_(equipment::EquipmentLog::create()),
      links_(links::LinkSupervisor::create()),
      distance_(distance::DistanceTracker::create()),
      landscape_(landscape::LandscapeTravel::create()),
      services_(std::move(services)),
      pending_(std::make_unique<PendingPush>()) {
    for (const QString& id : settings.value(SettingKey<QStringList>{rememberedDevicesKey, {}})) remembered_.insert(id);

    // Every radio callback arrives on the main thread; each hands its work to a main-thread task (the
    // discovery's filter and the GATT steps run on the callback itself).
    const auto learn = [this](const BlePeripheral& p) {
        BlePeripheral& known = known_[p.id];
        known.id = p.id;
        if (p.name) known.name = p.name;
    };
    connect(&central_, &BleCentral::stateUpdated, this, [this](AdapterState state) {
        post([this, state] { radioStateUpdated(state); });
    });
    connect(&central_, &BleCentral::discovered, this,
            [this, learn](const BlePeripheral& p, const BleAdvertisement& advertisement, int rssi) {
                learn(p);
                discovered(p, advertisement, rssi);
            });
    connect(&central_, &BleCentral::connected, this, [this, learn](const BlePeripheral& p) {
        learn(p);
        post([this, p] { linkUp(p); });
    });
    connect(&central_, &BleCentral::connectFailed, this,
            [this, learn](const BlePeripheral& p, const std::optional<BleError>& error) {
                learn(p);
                post([this, p, error] { connectFailed(p, error); });
            });
    connect(&central_, &BleCentral::disconnected, this,
            [this, learn](const BlePeripheral& p, const std::optional<BleError>& error) {
                learn(p);
                post([this, p, error] { linkDown(p, error); });
            });
    connect(&central_, &BleCentral::servicesDiscovered, this, &SensorStore::servicesDiscovered);
    connect(&central_, &BleCentral::characteristicsDiscovered, this,
            [this](const DeviceId& id, const BleUuid& service, const QList<BleCharacteristic>& characteristics,
                   const std::optional<BleError>&) { characteristicsDiscovered(id, service, characteristics); });
    connect(&central_, &BleCentral::valueUpdated, this, &SensorStore::valueUpdated);
    connect(&central_, &BleCentral::writeCompleted, this, &SensorStore::controlWriteCompleted);
    connect(&central_, &BleCentral::notifyStateUpdated, this, &SensorStore::notifyStateUpdated);
    connect(&central_, &BleCentral::radioChanged, this, &SensorStore::radioReplaced);

    ErgControl::Hooks ergHooks;
    ergHooks.now = [this] { return now(); };
    ergHooks.workoutRunning = [this] { return snapshot_.workoutActive; };
    ergHooks.targetWritten = [this] {
        if (services_.ergWritten) services_.ergWritten();
    };
    ergHooks.gradeWritten = [this] {
        if (services_.gearingWritten) services_.gearingWritten();
    };
    erg_ = std::make_unique<ErgControl>(std::move(ergHooks), equipment_);
    ergShown_ = {erg_->available(), erg_->engaged(), erg_->status(), erg_->targetWatts()};
    connect(erg_.get(), &ErgControl::changed, this, &SensorStore::ergChanged);
    connect(pending_.get(), &PendingPush::pendingChanged, this, &SensorStore::pendingPushChanged);
    pending_->onReleased([this](const std::shared_ptr<recording::WorkoutRecording>& released) {
        if (services_.journal) services_.journal->remove(released);
    });
    connect(pending_.get(), &PendingPush::statusChanged, this, &SensorStore::pushStatusChanged);
    restoreFromJournal();

    readoutTimer_ = scheduler_.every(kReadoutSeconds, [this] { post([this] { refreshReadouts(); }); });
    installGearKeys();
    for (auto changed : {&SensorStore::ergAvailableChanged, &SensorStore::ergEngagedChanged, &SensorStore::snapshotChanged}) {
        connect(this, changed, this, &SensorStore::announceGearingActive);
    }
}

SensorStore::~SensorStore() { *alive_ = false; }

void SensorStore::post(std::function<void()> work) {
    scheduler_.post([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        const auto live = alive.lock();
        if (live && *live) work();
    });
}

void SensorStore::refreshReadouts() {
    if (snapshot_.hasPower) setSnapshotField(&SensorSnapshot::powerDisplayWatts, powerSmoother_->watts(now()));
    expireQuietReadings();
}

void SensorStore::setStatus(const QString& text) {
    if (text == status_) return;
    status_ = text;
    appInfo("status", text);
    emit statusChanged();
}

bool SensorStore::ergAvailable() const { return erg_->available(); }
const QString& SensorStore::ergStatus() const { return erg_->status(); }
bool SensorStore::ergEngaged() const { return erg_->engaged(); }
int SensorStore::ergTargetWatts() const { return erg_->targetWatts(); }
const QString& SensorStore::pushStatus() const { return pending_->status(); }

// The ERG control announces one change for everything it holds; each published property announces its own.
void SensorStore::ergChanged() {
    const ErgShown was = std::exchange(ergShown_, {erg_->available(), erg_->engaged(), erg_->status(), erg_->targetWatts()});
    if (was.available != ergShown_.available) emit ergAvailableChanged();
    if (was.engaged != ergShown_.engaged) emit ergEngagedChanged();
    if (was.status != ergShown_.status) emit ergStatusChanged();
    if (was.targetWatts != ergShown_.targetWatts) emit ergTargetWattsChanged();
}

void SensorStore::setErgOffset(int watts) {
    if (watts == ergOffsetWatts_) return;
    ergOffsetWatts_ = watts;
    emit ergOffsetWattsChanged();
}

void SensorStore::setFtpPrompt(std::optional<recording::FtpEstimate> estimate) {
    if (estimate == ftpPrompt_) return;
    ftpPrompt_ = std::move(estimate);
    emit ftpPromptChanged();
}

QVariant SensorStore::ftpPromptValue() const { return ftpEstimateValue(ftpPrompt_); }

void SensorStore::setRideSteer(int steer) {
    if (steer == rideSteer_) return;
    rideSteer_ = steer;
    emit rideSteerChanged();
}

void SensorStore::setStepSound(bool on) {
    settings_.set(stepSoundKey, on);
    if (on == stepSound_) return;
    stepSound_ = on;
    emit stepSoundChanged();
}

void SensorStore::setShareEquipmentReports(bool on) {
    settings_.set(shareEquipmentReportsKey, on);
    if (on == shareEquipmentReports_) return;
    shareEquipmentReports_ = on;
    emit shareEquipmentReportsChanged();
}

void SensorStore::storeRemembered() { settings_.set(rememberedDevicesKey, sortedByBytes(remembered_)); }

void SensorStore::setConnected(const DeviceId& id, bool ours) {
    if (ours == connectedIDs_.contains(id)) return;
    if (ours) {
        connectedIDs_.insert(id);
    } else {
        connectedIDs_.remove(id);
    }
    emit connectedIDsChanged();
    refreshDevices();
}

void SensorStore::setSystemConnected(QSet<DeviceId> ids) {
    if (ids == systemConnectedIDs_) return;
    systemConnectedIDs_ = std::move(ids);
    emit systemConnectedIDsChanged();
    refreshDevices();
}

QList<BlePeripheral> SensorStore::peripherals() const {
    QList<BlePeripheral> out;
    out.reserve(peripheralOrder_.size());
    for (const DeviceId& id : peripheralOrder_) out.append(known_.value(id, BlePeripheral{id, std::nullopt}));
    return out;
}

QString SensorStore::nameOr(const DeviceId& id, const QString& fallback) const {
    const auto it = known_.constFind(id);
    if (it == known_.cend() || !it->name) return fallback;
    return radioText(*it->name);
}

std::optional<std::string> SensorStore::equipmentName(const DeviceId& id) const {
    const auto it = known_.constFind(id);
    if (it == known_.cend() || !it->name) return std::nullopt;
    return it->name->toStdString();
}

std::vector<ListedDevice> SensorStore::listedDevices() const {
    return listDevices(peripherals(), connectedIDs_, systemConnectedIDs_);
}

std::optional<QString> SensorStore::deviceDetail(const DeviceId& id) const {
    const std::optional<equipment::EquipmentDevice> device = equipment_->device(id.toStdString());
    if (!device) return std::nullopt;
    QStringList parts;
    if (device->manufacturer) parts << QString::fromStdString(*device->manufacturer);
    if (device->model) parts << QString::fromStdString(*device->model);
    if (device->firmware) parts << QStringLiteral("fw ") + QString::fromStdString(*device->firmware);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QStringList SensorStore::connectedDeviceNames() const {
    QStringList names;
    for (const ListedDevice& d : listedDevices()) {
        if (d.link == DeviceLink::Mine) names << d.peripheral.name.value_or(QStringLiteral("Unnamed device"));
    }
    return names;
}

std::optional<std::string> SensorStore::equipmentReport(const std::vector<equipment::EquipmentVerdict>& verdicts) const {
    if (!shareEquipmentReports_) return std::nullopt;
    equipment::EquipmentContext context;
    const QString version = QCoreApplication::applicationVersion();
    context.app_version = version.isEmpty() ? std::string("dev") : version.toStdString();
    if (QSysInfo::productType() == QLatin1String("macos")) {
        const QOperatingSystemVersion os = QOperatingSystemVersion::current();
        context.os = QStringLiteral("macOS %1.%2.%3").arg(os.majorVersion()).arg(os.minorVersion()).arg(os.microVersion()).toStdString();
    } else {
        context.os = QSysInfo::prettyProductName().toStdString();
    }
    return equipment_->report_json(verdicts, context);
}

void SensorStore::refreshDevices() {
    std::vector<DeviceListModel::Row> rows;
    for (const ListedDevice& d : listedDevices()) {
        const QString name = d.peripheral.name ? radioText(*d.peripheral.name) : QStringLiteral("Unnamed device");
        rows.push_back({d.peripheral.id, name, d.link, deviceDetail(d.peripheral.id).value_or(QString()),
                        central_.isSimulated()});
    }
    deviceModel_.update(rows);
    emit devicesChanged();
}

QVariantList SensorStore::peripheralsValue() const {
    QVariantList out;
    for (const BlePeripheral& p : peripherals()) {
        out.append(QVariantMap{{QStringLiteral("id"), p.id},
                               {QStringLiteral("name"), p.name ? QVariant(*p.name) : QVariant()}});
    }
    return out;
}

QStringList SensorStore::systemConnectedIDsValue() const { return sortedByBytes(systemConnectedIDs_); }

QStringList SensorStore::connectedIDsValue() const { return sortedByBytes(connectedIDs_); }
