// The QtBluetooth backend against the BlueZ stand-in on a private system bus: discovery, connection, GATT,
// drops, pending connections and the adapter's power switch, through QtBluetooth's real D-Bus paths.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QTest>

#include "Bluetooth/QtBleCentral.hpp"
#include "Bluetooth/QtBleMapping.hpp"
#include "fake_bluez.hpp"

// Readable failure messages for the seam's values.
void PrintTo(const BleUuid& uuid, std::ostream* os) { *os << uuid.text().toStdString(); }
// GoogleTest finds these overloads by argument-dependent lookup, so they stay at global scope.
// Inside the anonymous namespace below, the lookup would miss them and values would print as raw
// bytes.
void PrintTo(const BleError& error, std::ostream* os) { *os << "error(" << error.description.toStdString() << ")"; }
void PrintTo(const BlePeripheral& p, std::ostream* os) {
    *os << p.id.toStdString() << " " << (p.name ? p.name->toStdString() : std::string("(no name)"));
}
void PrintTo(const GattRef& r, std::ostream* os) {
    *os << r.device.toStdString() << "/" << r.service.text().toStdString() << "/" << r.characteristic.text().toStdString();
}
// The properties print as the integer value of the whole flag set, so two characteristics that
// differ in one flag show as two different numbers.
void PrintTo(const BleCharacteristic& c, std::ostream* os) {
    *os << c.uuid.text().toStdString() << " props " << int(c.properties);
}

namespace {

// The object path is what property reads need. The mock calls name the same adapter by its bare
// name, "hci0".
const QString kHci0 = QStringLiteral("/org/bluez/hci0");

// A smart trainer: Device Information, Fitness Machine with Indoor Bike Data and a control point, and a write
// target that always fails.
const char* kTrainer = R"({"name": "KICKR 1234", "advertised": ["1826"], "services": [
    {"uuid": "180a", "characteristics": [{"uuid": "2a29", "flags": ["read"], "value": "Wahoo"},
                                         {"uuid": "2a24", "flags": ["read"], "failReads": true}]},
    {"uuid": "1826", "characteristics": [{"uuid": "2acc", "flags": ["read"]},
                                         {"uuid": "2ad2", "flags": ["notify"]},
                                         {"uuid": "2ad9", "flags": ["write", "indicate"]}]},
    {"uuid": "00000001-19ca-4651-86e5-fa29dcdd09d1", "characteristics": [
        {"uuid": "00000003-19ca-4651-86e5-fa29dcdd09d1", "flags": ["write-without-response", "write"]},
        {"uuid": "00000004-19ca-4651-86e5-fa29dcdd09d1", "flags": ["write"], "failWrites": true}]}]})";
const char* kNameless = R"({"advertised": ["1818"], "services": []})";

// The mapping returns an optional that is dereferenced unchecked, so the address must be a
// well-formed one.
DeviceId idOf(const QString& address) {
    return *qtble::deviceIdForAddress(QBluetoothAddress(address));
}

// Takes both the short form ("1826") and the full 128-bit text. Upper case here matches the lower
// case in the GATT descriptions, because the comparison is between BleUuid values and not texts.
BleUuid u(const char* text) {
    return BleUuid::fromText(QString::fromLatin1(text));
}

// Made on use: a namespace-scope BleUuid would depend on the order of static initialisation.
BleUuid zwift() {
    return u("00000001-19CA-4651-86E5-FA29DCDD09D1");
}

// Everything the central reported, in order.
struct Recorder {
    // The last entry is the current state. Calling back() needs at least one entry, which the
    // fixture's SetUp waits for before a test body runs.
    std::vector<AdapterState> states;
    std::vector<std::tuple<BlePeripheral, BleAdvertisement, int>> found;
    std::vector<BlePeripheral> up;
    // Failed connects and drops go to separate lists, so a test can check that one event was
    // reported as the right kind and not as the other as well.
    std::vector<std::pair<BlePeripheral, std::optional<BleError>>> failed;
    std::vector<std::pair<BlePeripheral, std::optional<BleError>>> down;
    std::vector<QList<BleUuid>> services;
    std::vector<QList<BleCharacteristic>> characteristics;
    // Read results and notifications share this list, so indexes count both. After two reads, the
    // first notification is values[2].
    std::vector<std::tuple<GattRef, std::optional<QByteArray>, std::optional<BleError>>> values;
    std::vector<std::pair<GattRef, std::optional<BleError>>> writes;

    // The slots capture this object and have no context object, so each runs directly inside the
    // emission and the lists keep the order of the signals. Copying or moving a Recorder would
    // leave the lambdas pointing at the old one, hence the unique_ptr in the fixture.
    explicit Recorder(BleCentral& central) {
        QObject::connect(&central, &BleCentral::stateUpdated, [this](AdapterState s) { states.push_back(s); });
        QObject::connect(&central, &BleCentral::discovered,
                         [this](const BlePeripheral& p, const BleAdvertisement& a, int rssi) { found.emplace_back(p, a, rssi); });
        QObject::connect(&central, &BleCentral::connected, [this](const BlePeripheral& p) { up.push_back(p); });
        QObject::connect(&central, &BleCentral::connectFailed,
                         [this](const BlePeripheral& p, const std::optional<BleError>& e) { failed.emplace_back(p, e); });
        QObject::connect(&central, &BleCentral::disconnected,
                         [this](const BlePeripheral& p, const std::optional<BleError>& e) { down.emplace_back(p, e); });
        // The error is dropped here, so a failed discovery would also add an entry. Waiting for
        // the size shows only that an answer came, and the content has to be checked separately.
        QObject::connect(&central, &BleCentral::servicesDiscovered,
                         [this](const DeviceId&, const QList<BleUuid>& s, const std::optional<BleError>&) { services.push_back(s); });
        QObject::connect(&central, &BleCentral::characteristicsDiscovered,
                         [this](const DeviceId&, const BleUuid&, const QList<BleCharacteristic>& c,
                                const std::optional<BleError>&) { characteristics.push_back(c); });
        QObject::connect(&central, &BleCentral::valueUpdated,
                         [this](const GattRef& r, const std::optional<QByteArray>& v, const std::optional<BleError>& e) {
                             values.emplace_back(r, v, e);
                         });
        QObject::connect(&central, &BleCentral::writeCompleted,
                         [this](const GattRef& r, const std::optional<BleError>& e) { writes.emplace_back(r, e); });
    }
};

class QtBleCentralOnFakeBluez : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running. The recorder is attached right after
    // the central is made, with no event loop run in between, so states that arrive through the
    // event loop are all recorded.
    void SetUp() override {
        ASSERT_TRUE(bluez.ready()) << bluez.problem().toStdString();
        central = std::make_unique<QtBleCentral>();
        recorder = std::make_unique<Recorder>(*central);
        // Testing for empty first matters, since back() on an empty vector is undefined. The 5000
        // ms is a ceiling and not a delay: qWaitFor runs the event loop and returns as soon as the
        // condition holds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !recorder->states.empty() && recorder->states.back() == AdapterState::PoweredOn; }, 5000));
    }

    // The signal strength is wrapped as qint16 because Qt sends a plain int over D-Bus as a 32-bit
    // value, while BlueZ's RSSI is a 16-bit one.
    void addDevice(const QString& address, const char* gatt, int rssi = -55) {
        bluez.mock(QStringLiteral("AddLeDevice"), {QStringLiteral("hci0"), address, QString::fromLatin1(gatt),
                                                   QVariant::fromValue<qint16>(qint16(rssi))});
    }

    // Asks the adapter and not the central, so it is also true during the quiet scan for a pending
    // connection, when isScanning() is false.
    bool discovering() {
        return bluez.property(kHci0, QStringLiteral("org.bluez.Adapter1"), QStringLiteral("Discovering")).toBool();
    }

    // The characteristic is given as spelled in the GATT description, such as "2ad2". A reply
    // without arguments gives an invalid QVariant, which reads as false.
    bool notifying(const QString& address, const char* characteristic) {
        return bluez.mock(QStringLiteral("IsNotifying"), {QStringLiteral("hci0"), address, QString::fromLatin1(characteristic)})
            .arguments()
            .value(0)
            .toBool();
    }

    // Returns whether the fake BlueZ sent the value: false while nobody is subscribed to the
    // characteristic, true once a subscription is in place.
    bool notify(const QString& address, const char* characteristic, const QByteArray& value) {
        return bluez.mock(QStringLiteral("Notify"), {QStringLiteral("hci0"), address, QString::fromLatin1(characteristic), value})
            .arguments()
            .value(0)
            .toBool();
    }

    // The values written to a characteristic, each with BlueZ's write type ("request" or "command").
    std::vector<std::pair<QByteArray, QString>> written(const QString& address, const char* characteristic) {
        const QDBusMessage reply =
            bluez.mock(QStringLiteral("Writes"), {QStringLiteral("hci0"), address, QString::fromLatin1(characteristic)});
        std::vector<std::pair<QByteArray, QString>> result;
        // An array of structures has no registered Qt type here, so it arrives as a QDBusArgument
        // and is unpacked by hand. Fields must be read in the order they were sent, bytes then
        // type, and each begin call needs its matching end.
        const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QByteArray value;
            QString type;
            arg.beginStructure();
            arg >> value >> type;
            arg.endStructure();
            result.emplace_back(value, type);
        }
        arg.endArray();
        return result;
    }

    // The first number counts connect calls and the second disconnect calls. One connection that
    // is then cancelled gives {1, 1}.
    std::pair<int, int> connectCalls(const QString& address) {
        const QDBusMessage reply = bluez.mock(QStringLiteral("ConnectCalls"), {QStringLiteral("hci0"), address});
        return {reply.arguments().value(0).toInt(), reply.arguments().value(1).toInt()};
    }

    // Connects the trainer and discovers its Fitness Machine, Device Information and Zwift services.
    void connectTrainer() {
        // An ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
        // as well. It waits for list sizes of exactly 1 and therefore works only for the first
        // connection and first service discovery of a recorder.
        central->connectPeripheral(idOf(fakeTrainerAddress));
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->up.size() == 1; }, 5000));
        // The trainer has no 180D. It is asked for so that the answer shows absent services being
        // left out.
        central->discoverServices(idOf(fakeTrainerAddress), {u("180A"), u("1826"), u("180D"), zwift()});
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->services.size() == 1; }, 5000));
    }

    // Declared first so that it is built before the central and destroyed after it: the bus
    // outlives the object that talks to it.
    FakeBluez bluez;
    std::unique_ptr<QtBleCentral> central;
    std::unique_ptr<Recorder> recorder;
};

}  // namespace

TEST_F(QtBleCentralOnFakeBluez, ThePowerSwitchGivesTheCentralStates) {
    EXPECT_TRUE(QtBleCentral::adapterPresent());
    // Comparing the whole history, and not just the last entry, is what would expose an extra
    // state reported on the way to PoweredOn.
    EXPECT_EQ(recorder->states, std::vector<AdapterState>{AdapterState::PoweredOn}) << "no passing unknown state";
    bluez.mock(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->states.back() == AdapterState::PoweredOff; }, 5000));
    central->startScan();
    EXPECT_FALSE(central->isScanning()) << "no scan while switched off";
    bluez.mock(QStringLiteral("SetPowered"), {QStringLiteral("hci0"), true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->states.back() == AdapterState::PoweredOn; }, 5000));
    // Taking the adapter away is a different case from switching it off: the state becomes
    // Unsupported and not PoweredOff.
    bluez.mock(QStringLiteral("RemoveAdapter"), {QStringLiteral("hci0")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->states.back() == AdapterState::Unsupported; }, 5000));
}

TEST_F(QtBleCentralOnFakeBluez, AScanReportsEachAdvertisingDeviceOnceWithItsAdvertisement) {
    addDevice(fakeTrainerAddress, kTrainer, -48);
    addDevice(QStringLiteral("AA:BB:CC:DD:EE:03"), kNameless, -80);
    central->startScan();
    EXPECT_TRUE(central->isScanning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->found.size() == 2; }, 5000));
    EXPECT_TRUE(discovering());

    // The two devices may be reported in either order, so they are looked up by id. If one device
    // had been reported twice, at() would throw for the missing one.
    std::map<DeviceId, std::tuple<BlePeripheral, BleAdvertisement, int>> byId;
    for (const auto& f : recorder->found) byId.emplace(std::get<0>(f).id, f);
    const auto& [trainer, trainerAd, trainerRssi] = byId.at(idOf(fakeTrainerAddress));
    EXPECT_EQ(trainer.name, QStringLiteral("KICKR 1234"));
    EXPECT_EQ(trainerAd.localName, QStringLiteral("KICKR 1234"));
    EXPECT_EQ(trainerAd.services, QList<BleUuid>{u("1826")});
    EXPECT_EQ(trainerRssi, -48);
    // The id is spelled out here instead of using idOf, which pins the mapping itself. For
    // AA:BB:CC:DD:EE:03 the last four bytes come first as CCDDEE03, then zeros, then the whole
    // address as the last group.
    const auto& [nameless, namelessAd, namelessRssi] = byId.at(QStringLiteral("CCDDEE03-0000-0000-0000-AABBCCDDEE03"));
    EXPECT_FALSE(nameless.name) << "BlueZ's made-up alias is no name";
    EXPECT_EQ(namelessAd.services, QList<BleUuid>{u("1818")});

    // Further advertisements of the same devices are not reported again in this scan.
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    // A fixed wait, because there is no event to wait for when checking that nothing happens. It
    // gives a repeated report time to arrive before the count is taken.
    QTest::qWait(300);
    EXPECT_EQ(recorder->found.size(), 2u);

    central->stopScan();
    EXPECT_FALSE(central->isScanning());
    // isScanning() changes at once, but BlueZ's own Discovering property follows later and has to
    // be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovering(); }, 5000));
}

TEST_F(QtBleCentralOnFakeBluez, DevicesConnectedElsewhereAreRetrievedNotScanned) {
    addDevice(fakeStrapAddress, fakeStrapGatt);
    addDevice(fakeTrainerAddress, kTrainer);
    bluez.mock(QStringLiteral("ConnectFromElsewhere"), {QStringLiteral("hci0"), fakeStrapAddress});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !central->retrieveConnectedPeripherals({u("180D")}).isEmpty(); }, 5000));
    // Both services are asked for, yet only the strap comes back: the trainer offers 1826 but is
    // not connected to the system.
    const QList<BlePeripheral> held = central->retrieveConnectedPeripherals({u("1826"), u("180D")});
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0], (BlePeripheral{idOf(fakeStrapAddress), QStringLiteral("HRM-Pro")}));
    EXPECT_TRUE(central->retrieveConnectedPeripherals({u("1818")}).isEmpty());

    central->startScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->found.empty(); }, 5000));
    // The trainer alone ends the wait above. These 300 ms give the strap its chance to be wrongly
    // reported too.
    QTest::qWait(300);
    ASSERT_EQ(recorder->found.size(), 1u);
    EXPECT_EQ(std::get<0>(recorder->found[0]).id, idOf(fakeTrainerAddress));

    // A system-connected device is taken over without a new connection.
    central->connectPeripheral(idOf(fakeStrapAddress));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->up.size() == 1; }, 5000));
    // Zero connect calls show that the central adopted the existing link and did not ask BlueZ for
    // another.
    EXPECT_EQ(connectCalls(fakeStrapAddress).first, 0);
}

TEST_F(QtBleCentralOnFakeBluez, RetrievingRememberedIdsNeedsOnlyAnAddress) {
    addDevice(fakeTrainerAddress, kTrainer);
    // The wait is for the name and not for a result, since an id made from an address is returned
    // even before BlueZ has reported the device. On an empty list, value(0) gives a default
    // peripheral without a name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return central->retrievePeripherals({idOf(fakeTrainerAddress)}).value(0).name.has_value(); }, 5000));
    const QList<BlePeripheral> found = central->retrievePeripherals(
        {idOf(fakeTrainerAddress), QStringLiteral("5E1A0001-0000-4000-8000-00000000A001"), idOf(fakeStrapAddress).toLower()});
    // Three ids go in and two come out. The second does not have the form of an id made from an
    // address and is left out. The third is lower case, is accepted, and comes back in idOf's
    // spelling.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0], (BlePeripheral{idOf(fakeTrainerAddress), QStringLiteral("KICKR 1234")}));
    EXPECT_EQ(found[1], (BlePeripheral{idOf(fakeStrapAddress), std::nullopt})) << "not seen yet, so no name";
}

TEST_F(QtBleCentralOnFakeBluez, ServicesCharacteristicsReadsWritesAndNotifications) {
    addDevice(fakeTrainerAddress, kTrainer);
    ASSERT_NO_FATAL_FAILURE(connectTrainer());
    const DeviceId id = idOf(fakeTrainerAddress);
    EXPECT_EQ(recorder->up[0], (BlePeripheral{id, QStringLiteral("KICKR 1234")}));
    EXPECT_EQ(recorder->services[0], (QList<BleUuid>{u("180A"), u("1826"), zwift()})) << "asked for and present, in order";

    // 2ACD is not on the trainer, and 2ACC is there but not asked for, so neither may appear in
    // the answer.
    central->discoverCharacteristics(id, u("1826"), QList<BleUuid>{u("2ACD"), u("2AD2"), u("2AD9")});
    central->discoverCharacteristics(id, u("180A"), std::nullopt);
    // An empty list asks for no characteristics, whereas nullopt in the call above asks for all of
    // them. The empty request is still answered, which is why three answers are awaited.
    central->discoverCharacteristics(id, zwift(), QList<BleUuid>{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->characteristics.size() == 3; }, 5000));
    EXPECT_EQ(recorder->characteristics[0],
              (QList<BleCharacteristic>{{u("2AD2"), BleProperty::Notify}, {u("2AD9"), BleProperty::Write | BleProperty::Indicate}}));
    EXPECT_EQ(recorder->characteristics[1],
              (QList<BleCharacteristic>{{u("2A29"), BleProperty::Read}, {u("2A24"), BleProperty::Read}}));
    EXPECT_TRUE(recorder->characteristics[2].isEmpty());

    // Reads: a value, and a failure tied to its characteristic.
    central->readValue({id, u("180A"), u("2A29")});
    central->readValue({id, u("180A"), u("2A24")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->values.size() == 2; }, 5000));
    EXPECT_EQ(std::get<0>(recorder->values[0]).characteristic, u("2A29"));
    EXPECT_EQ(std::get<1>(recorder->values[0]), QByteArray("Wahoo"));
    EXPECT_EQ(std::get<0>(recorder->values[1]).characteristic, u("2A24"));
    // A failed read is still reported once, with an error in place of the value, so the caller is
    // not left waiting.
    EXPECT_FALSE(std::get<1>(recorder->values[1]));
    EXPECT_TRUE(std::get<2>(recorder->values[1]));

    // Notifications and indications through the client configuration descriptor.
    EXPECT_FALSE(notify(fakeTrainerAddress, "2ad2", QByteArray::fromHex("4400")));
    central->setNotifyValue({id, u("1826"), u("2AD2")}, true);
    central->setNotifyValue({id, u("1826"), u("2AD9")}, true);
    // Subscribing takes a round trip through BlueZ. Sending the notification before both
    // subscriptions stand would deliver nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifying(fakeTrainerAddress, "2ad2") && notifying(fakeTrainerAddress, "2ad9"); }, 5000));
    EXPECT_TRUE(notify(fakeTrainerAddress, "2ad2", QByteArray::fromHex("44000a0b")));
    // Two reads plus one notification make 3. The value offered before subscribing is not among
    // them, as the next checks on values[2] confirm.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->values.size() == 3; }, 5000));
    EXPECT_EQ(std::get<0>(recorder->values[2]), (GattRef{id, u("1826"), u("2AD2")}));
    EXPECT_EQ(std::get<1>(recorder->values[2]), QByteArray::fromHex("44000a0b"));

    // Writes with response are answered, writes without are not; a refused write is answered with an error.
    central->writeValue({id, u("1826"), u("2AD9")}, QByteArray::fromHex("00"), BleWriteType::WithResponse);
    // This characteristic allows both kinds of write, so the "command" recorded below shows that
    // the caller's choice of type decides.
    central->writeValue({id, zwift(), u("00000003-19CA-4651-86E5-FA29DCDD09D1")}, "RideOn", BleWriteType::WithoutResponse);
    central->writeValue({id, zwift(), u("00000004-19CA-4651-86E5-FA29DCDD09D1")}, "x", BleWriteType::WithResponse);
    // Three writes are sent but only two answers are awaited, because the write without response
    // reports no completion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->writes.size() == 2; }, 5000));
    EXPECT_EQ(recorder->writes[0], (std::pair<GattRef, std::optional<BleError>>{{id, u("1826"), u("2AD9")}, std::nullopt}));
    EXPECT_EQ(recorder->writes[1].first.characteristic, u("00000004-19CA-4651-86E5-FA29DCDD09D1"));
    EXPECT_TRUE(recorder->writes[1].second);
    EXPECT_EQ(written(fakeTrainerAddress, "2ad9"), (std::vector<std::pair<QByteArray, QString>>{{QByteArray::fromHex("00"), "request"}}));
    EXPECT_EQ(written(fakeTrainerAddress, "00000003-19ca-4651-86e5-fa29dcdd09d1"),
              (std::vector<std::pair<QByteArray, QString>>{{"RideOn", "command"}}));

    // The trainer's indication answers on the control point.
    EXPECT_TRUE(notify(fakeTrainerAddress, "2ad9", QByteArray::fromHex("800001")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->values.size() == 4; }, 5000));
    EXPECT_EQ(std::get<0>(recorder->values[3]).characteristic, u("2AD9"));

    // Switching notifications off.
    central->setNotifyValue({id, u("1826"), u("2AD2")}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifying(fakeTrainerAddress, "2ad2"); }, 5000));
}

TEST_F(QtBleCentralOnFakeBluez, ADropIsReportedWithAnErrorAndTheNextLinkStartsAfresh) {
    addDevice(fakeTrainerAddress, kTrainer);
    ASSERT_NO_FATAL_FAILURE(connectTrainer());
    const DeviceId id = idOf(fakeTrainerAddress);
    central->discoverCharacteristics(id, u("1826"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->characteristics.size() == 1; }, 5000));
    central->setNotifyValue({id, u("1826"), u("2AD2")}, true);
    // The subscription must really stand before the drop. Otherwise the later check that it is
    // gone would pass without proving anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifying(fakeTrainerAddress, "2ad2"); }, 5000));

    bluez.mock(QStringLiteral("DropLink"), {QStringLiteral("hci0"), fakeTrainerAddress});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->down.size() == 1; }, 5000));
    EXPECT_EQ(recorder->down[0].first, (BlePeripheral{id, QStringLiteral("KICKR 1234")}));
    EXPECT_TRUE(recorder->down[0].second) << "a drop carries an error";
    EXPECT_TRUE(recorder->failed.empty());

    // Reconnected: nothing is subscribed until asked again, and then each notification arrives once.
    central->connectPeripheral(id);
    // The recorder's lists keep growing across links, so the second connection is awaited as size
    // 2, and likewise the second service and characteristic discoveries below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->up.size() == 2; }, 5000));
    EXPECT_FALSE(notifying(fakeTrainerAddress, "2ad2"));
    central->discoverServices(id, {u("1826")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->services.size() == 2; }, 5000));
    central->discoverCharacteristics(id, u("1826"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->characteristics.size() == 2; }, 5000));
    central->setNotifyValue({id, u("1826"), u("2AD2")}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifying(fakeTrainerAddress, "2ad2"); }, 5000));
    // Cleared so that the final count covers only the notification sent next.
    recorder->values.clear();
    EXPECT_TRUE(notify(fakeTrainerAddress, "2ad2", QByteArray::fromHex("440001")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->values.empty(); }, 5000));
    // Waits for a possible second copy, which is what a leftover subscription from the first link
    // would produce.
    QTest::qWait(200);
    EXPECT_EQ(recorder->values.size(), 1u);
}

TEST_F(QtBleCentralOnFakeBluez, ADisconnectAskedForCarriesNoError) {
    addDevice(fakeTrainerAddress, kTrainer);
    ASSERT_NO_FATAL_FAILURE(connectTrainer());
    central->cancelConnection(idOf(fakeTrainerAddress));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->down.size() == 1; }, 5000));
    // An empty error is how a requested disconnect is told apart from a drop, which carries one.
    EXPECT_FALSE(recorder->down[0].second);
    EXPECT_EQ(connectCalls(fakeTrainerAddress), (std::pair<int, int>{1, 1}));

    // Connecting again right away works on a fresh link.
    central->connectPeripheral(idOf(fakeTrainerAddress));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->up.size() == 2; }, 5000));
}

TEST_F(QtBleCentralOnFakeBluez, LeavingEndsEveryLinkAtOnce) {
    addDevice(fakeTrainerAddress, kTrainer);
    ASSERT_NO_FATAL_FAILURE(connectTrainer());
    // The destructor itself has to end the link: no wait follows, so nothing left for a later turn
    // of the event loop would count.
    central.reset();
    EXPECT_GE(connectCalls(fakeTrainerAddress).second, 1);
    // Checks the link as BlueZ sees it. The device's object path is the adapter's path followed by
    // dev_ and the address, with underscores for colons.
    EXPECT_FALSE(bluez.property(QStringLiteral("/org/bluez/hci0/dev_AA_BB_CC_DD_EE_01"), QStringLiteral("org.bluez.Device1"),
                                QStringLiteral("Connected"))
                     .toBool());
}

TEST_F(QtBleCentralOnFakeBluez, APendingConnectionWaitsQuietlyForTheDeviceToComeBack) {
    addDevice(fakeTrainerAddress, kTrainer);
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, false});
    central->connectPeripheral(idOf(fakeTrainerAddress));
    // The attempt fails while the device is away; a quiet scan watches for it without reporting anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return discovering(); }, 5000));
    // The adapter is discovering but the central says it is not scanning: the quiet scan serves
    // the pending connection and stays hidden from callers.
    EXPECT_FALSE(central->isScanning());
    QTest::qWait(300);
    EXPECT_TRUE(recorder->up.empty());
    EXPECT_TRUE(recorder->failed.empty());
    EXPECT_TRUE(recorder->found.empty());

    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->up.size() == 1; }, 5000));
    EXPECT_TRUE(recorder->failed.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovering(); }, 5000)) << "the quiet scan ends with the wait";
}

TEST_F(QtBleCentralOnFakeBluez, ADeviceBluezHasNeverSeenIsConnectedWhenItAppears) {
    // BlueZ has no object for this device yet. The address taken from the id is all the central
    // has to go on.
    central->connectPeripheral(idOf(fakeStrapAddress));
    ASSERT_TRUE(QTest::qWaitFor([&] { return discovering(); }, 5000));
    addDevice(fakeStrapAddress, fakeStrapGatt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->up.size() == 1; }, 5000));
    EXPECT_EQ(recorder->up[0], (BlePeripheral{idOf(fakeStrapAddress), QStringLiteral("HRM-Pro")}));
}

TEST_F(QtBleCentralOnFakeBluez, AnAttemptThatFailsAfterTheDeviceWasSeenIsAFailedConnect) {
    addDevice(fakeTrainerAddress, kTrainer);
    bluez.mock(QStringLiteral("SetConnectError"),
               {QStringLiteral("hci0"), fakeTrainerAddress, QStringLiteral("org.bluez.Error.Failed"), QStringLiteral("le-connection-abort-by-local")});
    central->connectPeripheral(idOf(fakeTrainerAddress));
    // The first attempt has failed by now and the request is pending. Only then is the device
    // brought into view, so that the next failure counts as one after a sighting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return discovering(); }, 5000));
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->failed.size() == 1; }, 5000));
    EXPECT_EQ(recorder->failed[0].first.id, idOf(fakeTrainerAddress));
    // Fatal on purpose, since the next line dereferences the optional.
    ASSERT_TRUE(recorder->failed[0].second);
    EXPECT_FALSE(recorder->failed[0].second->description.isEmpty());
    EXPECT_TRUE(recorder->down.empty()) << "a failed connect is no drop";
    // One call is the first attempt that led to the wait, the other the attempt after the device
    // was seen. A third would mean that the failure was retried.
    EXPECT_EQ(connectCalls(fakeTrainerAddress).first, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovering(); }, 5000));
}

TEST_F(QtBleCentralOnFakeBluez, ALinkLostWhileBeingSetUpIsAFailedConnectNotADrop) {
    addDevice(fakeTrainerAddress, kTrainer);
    bluez.mock(QStringLiteral("SetFailsDuringSetup"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    central->connectPeripheral(idOf(fakeTrainerAddress));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->failed.size() == 1; }, 5000));
    EXPECT_TRUE(recorder->failed[0].second);
    // Leaves time for a late disconnect report, so that the empty list of drops below means
    // something.
    QTest::qWait(200);
    EXPECT_TRUE(recorder->down.empty());
    EXPECT_TRUE(recorder->up.empty());
    EXPECT_EQ(connectCalls(fakeTrainerAddress).first, 1) << "not waited for: the device was there";
}

TEST_F(QtBleCentralOnFakeBluez, ALinkWhoseServicesNeverResolveIsGivenUpAsAFailedConnect) {
    EXPECT_EQ(QtBleCentral::kResolveTimeoutSeconds, 30.0);
    // The same central with a time-out short enough for a test.
    recorder.reset();
    // The second argument is the time-out in seconds for finding services, replacing the default
    // of 30.
    central = std::make_unique<QtBleCentral>(nullptr, 1.0);
    recorder = std::make_unique<Recorder>(*central);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder->states.empty(); }, 5000));
    addDevice(fakeTrainerAddress, kTrainer);
    bluez.mock(QStringLiteral("SetStallsResolve"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    central->connectPeripheral(idOf(fakeTrainerAddress));
    // Half of the 1 s time-out: long enough for the link to come up, too short for the attempt to
    // be given up.
    QTest::qWait(500);
    EXPECT_TRUE(recorder->failed.empty()) << "connected at BlueZ's level, the services get their time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->failed.size() == 1; }, 5000));
    ASSERT_TRUE(recorder->failed[0].second);
    EXPECT_EQ(recorder->failed[0].second->description, QStringLiteral("Services not found within 1 s"));
    EXPECT_TRUE(recorder->up.empty());
    EXPECT_TRUE(recorder->down.empty()) << "a failed connect is no drop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return connectCalls(fakeTrainerAddress).second == 1; }, 5000)) << "the link is released";

    // A connection request to a device out of reach has no time-out.
    bluez.mock(QStringLiteral("SetStallsResolve"), {QStringLiteral("hci0"), fakeTrainerAddress, false});
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, false});
    central->connectPeripheral(idOf(fakeTrainerAddress));
    // Longer than the 1 s time-out, so a limit wrongly applied to the pending request would have
    // added a second failure. The one counted below is from the first part of the test.
    QTest::qWait(1500);
    EXPECT_EQ(recorder->failed.size(), 1u);
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->up.size() == 1; }, 5000));
}

TEST_F(QtBleCentralOnFakeBluez, AWithdrawnPendingRequestReportsNothing) {
    addDevice(fakeTrainerAddress, kTrainer);
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, false});
    central->connectPeripheral(idOf(fakeTrainerAddress));
    // Makes sure the request has reached its waiting state, so that the cancellation acts on a
    // pending request and not on an attempt in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return discovering(); }, 5000));
    central->cancelConnection(idOf(fakeTrainerAddress));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !discovering(); }, 5000));
    bluez.mock(QStringLiteral("SetInRange"), {QStringLiteral("hci0"), fakeTrainerAddress, true});
    // The device is back in range, so a request that was still alive would connect within this
    // wait.
    QTest::qWait(300);
    EXPECT_TRUE(recorder->up.empty());
    EXPECT_TRUE(recorder->failed.empty());
    EXPECT_TRUE(recorder->down.empty());
}

TEST(QtBleCentralWithoutBluez, NoBluezMeansUnsupportedAndNothingHappens) {
    // Only the bus runs, with no BlueZ service on it. It is made before the central and so
    // outlives it, as in the fixture.
    FakeBluez bus(FakeBluez::With::NothingButTheBus);
    ASSERT_TRUE(bus.ready()) << bus.problem().toStdString();
    EXPECT_FALSE(QtBleCentral::adapterPresent());
    QtBleCentral central;
    Recorder recorder(central);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.states.empty(); }, 5000));
    // The first state ends the wait above. These 200 ms let a second one show up, which the exact
    // comparison below would reject.
    QTest::qWait(200);
    EXPECT_EQ(recorder.states, std::vector<AdapterState>{AdapterState::Unsupported});
    central.startScan();
    EXPECT_FALSE(central.isScanning());
    EXPECT_TRUE(central.retrieveConnectedPeripherals({}).isEmpty());
}
