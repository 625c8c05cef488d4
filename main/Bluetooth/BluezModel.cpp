/*
 * Keeps adapters and devices in two maps keyed by D-Bus object path, filled from announced
 * interfaces and later property changes. Device data from both sources ends in applyDevice, which
 * merges the properties it is given and returns what the caller should announce. The lookups read
 * the same maps and keep to the adapter whose path sorts first. After a reset both maps are empty,
 * so the tree has to be fed in again.
 */
#include "Bluetooth/BluezModel.hpp"

#include <QDBusObjectPath>

#include <algorithm>

namespace {

const QString kAdapterInterface = QStringLiteral("org.bluez.Adapter1");
const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");

}  // namespace

void BluezModel::reset() {
    adapters_.clear();
    devices_.clear();
}

BluezModel::Update BluezModel::addInterfaces(const QString& path, const Interfaces& interfaces) {
    if (interfaces.contains(kAdapterInterface)) {
        // Without "Powered" the invalid QVariant converts to false, so the adapter counts as off
        // until a change says otherwise.
        adapters_[path].powered = interfaces.value(kAdapterInterface).value(QStringLiteral("Powered")).toBool();
    }
    if (interfaces.contains(kDeviceInterface)) return applyDevice(path, interfaces.value(kDeviceInterface));
    return {};
}

void BluezModel::removeInterfaces(const QString& path, const QStringList& interfaces) {
    if (interfaces.contains(kAdapterInterface)) adapters_.remove(path);
    if (interfaces.contains(kDeviceInterface)) devices_.remove(path);
}

BluezModel::Update BluezModel::changeProperties(const QString& path, const QString& interface,
                                                const QVariantMap& changed, const QStringList& invalidated) {
    if (interface == kAdapterInterface) {
        auto it = adapters_.find(path);
        // A change for an unknown adapter is ignored; creating an entry here would let adapterPath
        // name an adapter that was not announced.
        if (it != adapters_.end() && changed.contains(QStringLiteral("Powered"))) {
            it->powered = changed.value(QStringLiteral("Powered")).toBool();
        }
        return {};
    }
    // applyDevice would create a missing device through operator[], so a change for an unannounced
    // path stops here.
    if (interface != kDeviceInterface || !devices_.contains(path)) return {};
    BluezDevice& device = devices_[path];
    // An invalidated property comes without its new value, so the old one is forgotten. This
    // precedes applyDevice so that a value in `changed` still wins.
    if (invalidated.contains(QStringLiteral("RSSI"))) device.rssi.reset();
    if (invalidated.contains(QStringLiteral("Name"))) device.name.reset();
    return applyDevice(path, changed);
}

BluezModel::Update BluezModel::applyDevice(const QString& path, const QVariantMap& properties) {
    BluezDevice& device = devices_[path];
    device.path = path;
    auto has = [&](const char* name) { return properties.contains(QLatin1StringView(name)); };
    auto value = [&](const char* name) { return properties.value(QLatin1StringView(name)); };
    if (has("Address")) device.address = QBluetoothAddress(value("Address").toString());
    if (has("Adapter")) device.adapterPath = value("Adapter").value<QDBusObjectPath>().path();
    // The address is applied before the name because the name mapping takes it as an argument.
    if (has("Name")) device.name = qtble::peripheralName(value("Name").toString(), device.address);
    if (has("Connected")) device.connected = value("Connected").toBool();
    if (has("ServicesResolved")) device.servicesResolved = value("ServicesResolved").toBool();
    if (has("UUIDs")) {
        // The list is replaced, not merged, so services the device has dropped disappear.
        device.uuids.clear();
        for (const QString& text : value("UUIDs").toStringList()) device.uuids.append(BleUuid::fromText(text));
    }
    if (has("RSSI")) device.rssi = value("RSSI").toInt();
    // BlueZ reports these only from a received advertisement.
    Update update;
    // The address is the stored one, as a change rarely repeats it: {RSSI, Connected} sets both
    // fields of the update, {Name} neither.
    if (has("RSSI") || has("ManufacturerData") || has("ServiceData") || has("TxPower")) update.seen = device.address;
    if (has("Connected")) update.connectionChanged = device.address;
    return update;
}

QString BluezModel::adapterPath() const {
    // QMap sorts its keys, so ".../hci0" comes before ".../hci1"; firstKey must not be called on
    // an empty map.
    return adapters_.isEmpty() ? QString() : adapters_.firstKey();
}

bool BluezModel::adapterPowered() const {
    return !adapters_.isEmpty() && adapters_.first().powered;
}

std::optional<BluezDevice> BluezModel::device(const QBluetoothAddress& address) const {
    const QString adapter = adapterPath();
    for (const BluezDevice& device : devices_) {
        // The same address can be known under two adapters, so the adapter path has to match as
        // well.
        if (device.address == address && device.adapterPath == adapter) return device;
    }
    return std::nullopt;
}

QList<BluezDevice> BluezModel::connectedDevices(const QList<BleUuid>& services) const {
    const QString adapter = adapterPath();
    QList<BluezDevice> found;
    for (const BluezDevice& device : devices_) {
        if (!device.connected || device.adapterPath != adapter) continue;
        const bool offers = services.isEmpty() || std::any_of(services.begin(), services.end(), [&](const BleUuid& s) {
                                return device.uuids.contains(s);
                            });
        if (offers) found.append(device);
    }
    return found;
}
