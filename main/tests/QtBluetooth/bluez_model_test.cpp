/*
 * Feeds BluezModel hand-built BlueZ object data and checks what it reports after each change. The
 * helpers build the nested maps, interface name to properties, that addInterfaces takes; the tests
 * then alter the picture with changeProperties or removeInterfaces and read back the adapter in
 * use, the connected devices or one device. Each test has its own model, and its expectations rest
 * on the state left by the calls before them, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <QDBusObjectPath>

#include "Bluetooth/BluezModel.hpp"

namespace {

const QString kAdapter = QStringLiteral("org.bluez.Adapter1");
const QString kDevice = QStringLiteral("org.bluez.Device1");

BluezModel::Interfaces adapter(bool powered) {
    return {{kAdapter, {{QStringLiteral("Powered"), powered}}}};
}

// The adapter is wrapped as a QDBusObjectPath because D-Bus delivers it as an object path, not as
// a string. The extra properties go in last, so they add to the two defaults or replace them.
BluezModel::Interfaces device(const char* address, const char* adapterPath, QVariantMap extra = {}) {
    QVariantMap props{{QStringLiteral("Address"), QString::fromLatin1(address)},
                      {QStringLiteral("Adapter"), QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(adapterPath)))}};
    props.insert(extra);
    return {{kDevice, props}};
}

// The hci0 part is fixed, so a device on another adapter needs its path written out. For example,
// AA:00:00:00:00:01 gives /org/bluez/hci0/dev_AA_00_00_00_00_01.
QString devicePath(const char* address) {
    return QStringLiteral("/org/bluez/hci0/dev_") + QString::fromLatin1(address).replace(u':', u'_');
}

}  // namespace

TEST(BluezModel, TheFirstAdapterByPathIsTheOneInUseAndItsPowerSwitchIsFollowed) {
    BluezModel model;
    EXPECT_TRUE(model.adapterPath().isEmpty());
    model.addInterfaces(QStringLiteral("/org/bluez/hci1"), adapter(false));
    // hci0 arrives second, so choosing it cannot come from the order of arrival. The two power
    // states differ, which shows whose switch adapterPowered reads.
    model.addInterfaces(QStringLiteral("/org/bluez/hci0"), adapter(true));
    EXPECT_EQ(model.adapterPath(), QStringLiteral("/org/bluez/hci0"));
    EXPECT_TRUE(model.adapterPowered());

    model.changeProperties(QStringLiteral("/org/bluez/hci0"), kAdapter, {{QStringLiteral("Powered"), false}}, {});
    EXPECT_FALSE(model.adapterPowered());
    // Taking away the adapter in use must bring hci1 forward without its being announced again.
    model.removeInterfaces(QStringLiteral("/org/bluez/hci0"), {kAdapter});
    EXPECT_EQ(model.adapterPath(), QStringLiteral("/org/bluez/hci1"));
}

TEST(BluezModel, ConnectedDevicesOfTheAdapterInUseThatOfferAService) {
    BluezModel model;
    model.addInterfaces(QStringLiteral("/org/bluez/hci0"), adapter(true));
    model.addInterfaces(QStringLiteral("/org/bluez/hci1"), adapter(true));
    // This is the 128-bit form of 180D. The query below uses the short form, so the two must
    // compare as the same service.
    const QStringList hr{QStringLiteral("0000180d-0000-1000-8000-00805f9b34fb")};
    model.addInterfaces(devicePath("AA:00:00:00:00:01"),
                        device("AA:00:00:00:00:01", "/org/bluez/hci0",
                               {{QStringLiteral("Connected"), true}, {QStringLiteral("UUIDs"), hr}}));
    // It has no Connected property at all, which must count as not connected.
    model.addInterfaces(devicePath("AA:00:00:00:00:02"),
                        device("AA:00:00:00:00:02", "/org/bluez/hci0", {{QStringLiteral("UUIDs"), hr}}));
    // This one is connected and offers the service, but it belongs to hci1 while hci0 is in use.
    model.addInterfaces(QStringLiteral("/org/bluez/hci1/dev_AA_00_00_00_00_03"),
                        device("AA:00:00:00:00:03", "/org/bluez/hci1",
                               {{QStringLiteral("Connected"), true}, {QStringLiteral("UUIDs"), hr}}));

    // One match among the services asked for is enough: the device offers 180D but not 1826.
    const QList<BluezDevice> found = model.connectedDevices({BleUuid::fromText(u"1826"), BleUuid::fromText(u"180D")});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].address, QBluetoothAddress(QStringLiteral("AA:00:00:00:00:01")));
    EXPECT_TRUE(model.connectedDevices({BleUuid::fromText(u"1818")}).isEmpty());

    // Another program lets the device go.
    model.changeProperties(devicePath("AA:00:00:00:00:01"), kDevice, {{QStringLiteral("Connected"), false}}, {});
    // The device on hci1 still has Connected set, yet it stays out of this list too.
    EXPECT_TRUE(model.connectedDevices({}).isEmpty());
}

TEST(BluezModel, AnAdvertisementIsASightingAndNamesComeOnlyFromTheDevice) {
    BluezModel model;
    model.addInterfaces(QStringLiteral("/org/bluez/hci0"), adapter(true));
    const QString path = devicePath("AA:00:00:00:00:01");
    // An RSSI among the first properties makes the arrival a sighting. The alias is just the
    // address with dashes, so the device still has no name.
    BluezModel::Update update = model.addInterfaces(
        path, device("AA:00:00:00:00:01", "/org/bluez/hci0",
                     {{QStringLiteral("Alias"), QStringLiteral("AA-00-00-00-00-01")}, {QStringLiteral("RSSI"), -70}}));
    EXPECT_EQ(update.seen, QBluetoothAddress(QStringLiteral("AA:00:00:00:00:01")));
    EXPECT_FALSE(model.device(QBluetoothAddress(QStringLiteral("AA:00:00:00:00:01")))->name);

    update = model.changeProperties(path, kDevice, {{QStringLiteral("Connected"), true}}, {});
    EXPECT_FALSE(update.seen) << "a connection is no advertisement";
    update = model.changeProperties(path, kDevice, {{QStringLiteral("RSSI"), -60}}, {});
    EXPECT_TRUE(update.seen);
    // The last argument lists invalidated properties. RSSI there wipes the stored -60 and is no
    // sighting, while the new Name takes effect although the dashed alias is still held.
    update = model.changeProperties(path, kDevice, {{QStringLiteral("Name"), QStringLiteral("HRM")}}, {QStringLiteral("RSSI")});
    EXPECT_FALSE(update.seen);
    const auto known = model.device(QBluetoothAddress(QStringLiteral("AA:00:00:00:00:01")));
    EXPECT_EQ(known->name, QStringLiteral("HRM"));
    EXPECT_FALSE(known->rssi);
}
