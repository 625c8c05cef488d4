/*
 * Keeps a record of each known peripheral and, apart from it, the order and the sets that say how
 * it is listed; views get the result as rows. Rows are derived: refresh takes the records in list
 * order, has listDevices label and sort them, and adds what the equipment log holds. Setters that
 * find nothing to change return without a signal. The link setters and list rebuild the rows
 * themselves, but after learn or setOrder the caller has to call refresh for the rows to follow.
 */
#include "SensorStore/DeviceDirectory.hpp"

#include <QCoreApplication>
#include <QOperatingSystemVersion>
#include <QSysInfo>

#include "SensorStore/RadioText.hpp"
#include "Support/Settings.hpp"
#include "equipment/device_report.hpp"
#include "equipment/equipment_log.hpp"

DeviceDirectory::DeviceDirectory(const BleCentral& central, Settings& settings,
                                 std::shared_ptr<equipment::EquipmentLog> equipment, QObject* parent)
    : QObject(parent),
      central_(central),
      settings_(settings),
      equipment_(std::move(equipment)),
      shareEquipmentReports_(settings.value(SettingKey<bool>{shareEquipmentReportsKey, false})) {}

DeviceDirectory::~DeviceDirectory() = default;

// Creates the record on first sight. The returned reference points into known_, so it must not be
// kept across a later learn, which may move the entries.
BlePeripheral& DeviceDirectory::learn(const BlePeripheral& peripheral) {
    BlePeripheral& known = known_[peripheral.id];
    known.id = peripheral.id;
    if (peripheral.name) known.name = peripheral.name;
    return known;
}

std::optional<QString> DeviceDirectory::rawName(const DeviceId& id) const { return known_.value(id).name; }

QString DeviceDirectory::nameOr(const DeviceId& id, const QString& fallback) const {
    const auto it = known_.constFind(id);
    if (it == known_.cend() || !it->name) return fallback;
    return radioText(*it->name);
}

// Not cleaned, unlike nameOr: the equipment log gets the name just as the radio gave it.
std::optional<std::string> DeviceDirectory::equipmentName(const DeviceId& id) const {
    const auto it = known_.constFind(id);
    if (it == known_.cend() || !it->name) return std::nullopt;
    return it->name->toStdString();
}

QList<BlePeripheral> DeviceDirectory::peripherals() const {
    QList<BlePeripheral> out;
    out.reserve(order_.size());
    // A listed id without a record still yields a nameless entry, so the result is as long as the
    // order.
    for (const DeviceId& id : order_) out.append(known_.value(id, BlePeripheral{id, std::nullopt}));
    return out;
}

void DeviceDirectory::list(const DeviceId& id) {
    if (isListed(id)) return;
    order_.append(id);
    emit peripheralsChanged();
    refresh();
}

void DeviceDirectory::setOrder(QList<DeviceId> order) {
    if (order == order_) return;
    order_ = std::move(order);
    emit peripheralsChanged();
}

void DeviceDirectory::setConnected(const DeviceId& id, bool ours) {
    if (ours == connected_.contains(id)) return;
    if (ours) {
        connected_.insert(id);
    } else {
        connected_.remove(id);
        // Keeps linksDown_ within connected_. A leftover id would make the device show as down as
        // soon as it became ours again.
        linksDown_.remove(id);
    }
    emit connectedChanged();
    emit linkedChanged();
    refresh();
}

// Copies the whole set, so linked() becomes empty while the devices stay ours and keep being
// waited for.
void DeviceDirectory::markLinksDown() {
    if (linksDown_ == connected_) return;
    linksDown_ = connected_;
    emit linkedChanged();
    refresh();
}

void DeviceDirectory::markLinkDown(const DeviceId& id) {
    // A device that isn't ours is refused, which keeps linksDown_ within connected_.
    if (!connected_.contains(id) || linksDown_.contains(id)) return;
    linksDown_.insert(id);
    emit linkedChanged();
    refresh();
}

void DeviceDirectory::markLinkUp(const DeviceId& id) {
    if (!linksDown_.remove(id)) return;
    emit linkedChanged();
    refresh();
}

void DeviceDirectory::setSystemConnected(QSet<DeviceId> ids) {
    if (ids == systemConnected_) return;
    systemConnected_ = std::move(ids);
    emit systemConnectedChanged();
    refresh();
}

std::vector<ListedDevice> DeviceDirectory::listedDevices() const {
    return listDevices(peripherals(), linked(), systemConnected_);
}

// Only the fields that were read are joined: model X and firmware 1.2 without a manufacturer give
// "X · fw 1.2".
std::optional<QString> DeviceDirectory::deviceDetail(const DeviceId& id) const {
    const std::optional<equipment::EquipmentDevice> device = equipment_->device(id.toStdString());
    if (!device) return std::nullopt;
    QStringList parts;
    if (device->manufacturer) parts << QString::fromStdString(*device->manufacturer);
    if (device->model) parts << QString::fromStdString(*device->model);
    if (device->firmware) parts << QStringLiteral("fw ") + QString::fromStdString(*device->firmware);
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QStringList DeviceDirectory::connectedDeviceNames() const {
    QStringList names;
    for (const ListedDevice& d : listedDevices()) {
        // Mine is worked out from linked(), not connected(), so a device whose link went down with
        // Bluetooth is left out. The names are not cleaned here.
        if (d.link == DeviceLink::Mine) names << d.peripheral.name.value_or(QStringLiteral("Unnamed device"));
    }
    return names;
}

void DeviceDirectory::refresh() {
    std::vector<DeviceListModel::Row> rows;
    for (const ListedDevice& d : listedDevices()) {
        const QString name = d.peripheral.name ? radioText(*d.peripheral.name) : QStringLiteral("Unnamed device");
        rows.push_back({d.peripheral.id, name, d.link, deviceDetail(d.peripheral.id).value_or(QString()),
                        central_.isSimulated()});
    }
    model_.update(rows);
    // Sent on each refresh, even when the rows came out the same.
    emit devicesChanged();
}

void DeviceDirectory::setShareEquipmentReports(bool on) {
    // Written even if the value is unchanged; only the signal depends on a change.
    settings_.set(shareEquipmentReportsKey, on);
    if (on == shareEquipmentReports_) return;
    shareEquipmentReports_ = on;
    emit shareEquipmentReportsChanged();
}

// Without the user's consent this returns before any version or system details are gathered.
std::optional<std::string> DeviceDirectory::equipmentReport(const std::vector<equipment::EquipmentVerdict>& verdicts) const {
    if (!shareEquipmentReports_) return std::nullopt;
    equipment::EquipmentContext context;
    const QString version = QCoreApplication::applicationVersion();
    context.app_version = version.isEmpty() ? std::string("dev") : version.toStdString();
    if (QSysInfo::productType() == QLatin1String("macos")) {
        const QOperatingSystemVersion os = QOperatingSystemVersion::current();
        // Puts the three version numbers together: 14, 5 and 0 give "macOS 14.5.0".
        context.os = QStringLiteral("macOS %1.%2.%3").arg(os.majorVersion()).arg(os.minorVersion()).arg(os.microVersion()).toStdString();
    } else {
        context.os = QSysInfo::prettyProductName().toStdString();
    }
    return equipment_->report_json(verdicts, context);
}
