// Service and characteristic discovery, subscriptions, Device Information and the device details.
#include "store_fixture.hpp"

#include "Simulation/SimTrainer.hpp"
#include "equipment/equipment_log.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::rideLeft;
using simcatalog::rideRight;
using simcatalog::rower;
using simcatalog::trainer;
using simcatalog::treadmill;

// Filters the central's recorded Notify calls, so this is the history of subscribe requests in
// call order, not the current state. Calls that switch notifications off are skipped, and a later
// switch-off does not take an earlier entry out. Repeats are kept, so comparing with an exact list
// also fails on a double subscription.
QStringList subscribed(const SimulatedCentral& central, const DeviceId& id) {
    QStringList out;
    for (const SimCall& c : central.calls(SimCall::Kind::Notify)) {
        if (c.device == id && c.enabled) out << c.characteristic.text();
    }
    return out;
}

// Keeps order and repeats as `subscribed` does; an exact comparison therefore proves that each
// characteristic was read once and that no other was read.
QStringList reads(const SimulatedCentral& central, const DeviceId& id) {
    QStringList out;
    for (const SimCall& c : central.calls(SimCall::Kind::Read)) {
        if (c.device == id) out << c.characteristic.text();
    }
    return out;
}
}  // namespace

TEST_F(StoreTest, AStrapGetsItsDeviceInformationReadOnceAndItsMeasurementSubscribed) {
    launch();
    settle();
    connectAndSettle(heartStrap());
    const SimJournal discovery = central->calls(SimCall::Kind::DiscoverServices);
    // A single discovery call has to carry the whole list of services; the comparison below also
    // fixes the order in which they are asked for.
    ASSERT_EQ(discovery.size(), 1);
    QStringList asked;
    for (const BleUuid& u : discovery[0].uuids) asked << u.text();
    EXPECT_EQ(asked, (QStringList{"180A", "1826", "1814", "1818", "1816", "180D", "FC82", "00000001-19CA-4651-86E5-FA29DCDD09D1"}));
    EXPECT_EQ(reads(*central, heartStrap()), (QStringList{"2A29", "2A24", "2A27", "2A26", "2A28"})) << "never the serial number";
    EXPECT_EQ(subscribed(*central, heartStrap()), QStringList{"2A37"});
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("HRM-Pro 41C2: subscribed to 2A37")));
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("HRM-Pro 41C2: model \"HRM-Pro\"")));
    EXPECT_EQ(store->deviceDetail(heartStrap()), QStringLiteral("Garmin · HRM-Pro · fw 10.10"));
    EXPECT_EQ(store->devices()->rows()[0].detail, QStringLiteral("Garmin · HRM-Pro · fw 10.10"));
    EXPECT_FALSE(store->deviceDetail(trainer())) << "a device the equipment log has not seen has no detail";

    const auto device = store->equipment()->device(heartStrap().toStdString());
    ASSERT_TRUE(device);
    // The equipment log's name lacks the "41C2" that the store's log lines carry for the same
    // strap.
    EXPECT_EQ(device->name, "HRM-Pro");
}

TEST_F(StoreTest, DeviceInformationIsLoggedTrimmedAndCleanedWhileTheEquipmentLogGetsTheBytes) {
    launch();
    settle();
    // The faults go in before the connection, because the values are read while it settles. The
    // explicit length of 8 keeps the trailing NUL in the data; without it the array would end
    // after "Pro". The log line turns the newline into a space and drops the NUL, giving "HRM
    // Pro", while the equipment log drops both and gives "HRMPro".
    central->apply(simfault::DeviceInfo{heartStrap(), BleUuid::fromShort(0x2A24), QByteArray("HRM\nPro\0", 8)});
    // 0xFF can't occur in UTF-8, so it decodes to one replacement character, U+FFFD, which shows
    // in both the log line and the detail.
    central->apply(simfault::DeviceInfo{heartStrap(), BleUuid::fromShort(0x2A29), QByteArray("\xff" "Garmin")});
    // An empty firmware value leaves its part out altogether: the detail expected below ends after
    // the model, with no "fw" and no dangling separator.
    central->apply(simfault::DeviceInfo{heartStrap(), BleUuid::fromShort(0x2A26), QByteArray()});
    connectAndSettle(heartStrap());
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("HRM-Pro 41C2: model \"HRM Pro\"")));
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("HRM-Pro 41C2: manufacturer \"\uFFFDGarmin\"")));
    const auto device = store->equipment()->device(heartStrap().toStdString());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->model, "HRMPro") << "the equipment log cleans the raw bytes its own way";
    EXPECT_EQ(store->deviceDetail(heartStrap()), QStringLiteral("\uFFFDGarmin · HRMPro"));
}

TEST_F(StoreTest, OnlyABikeTrainersControlPointIsAdopted) {
    launch();
    settle();
    connectAndSettle(rower());
    connectAndSettle(treadmill());
    EXPECT_FALSE(store->ergAvailable());
    // Compared as a whole list, so this must stay ahead of the trainer's connection, as must the
    // check below that nothing has been written.
    EXPECT_EQ(logged("erg"), (QStringList{"WaterRower S4 2C9D isn't a bike trainer: not taking control",
                                          "Horizon T202 66E0 isn't a bike trainer: not taking control"}));
    EXPECT_EQ(subscribed(*central, rower()), (QStringList{"2AD9", "2ADA"})) << "Rower Data is never routed, so never subscribed";
    EXPECT_EQ(subscribed(*central, treadmill()), (QStringList{"2ACD", "2AD9", "2ADA"}));
    EXPECT_TRUE(central->calls(SimCall::Kind::Write).isEmpty()) << "other machines are never commanded";
    const SimJournal all = central->calls(SimCall::Kind::DiscoverCharacteristics);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const SimCall& c) { return c.service.text() == "1826" && c.all; }));

    connectAndSettle(trainer());
    EXPECT_EQ(subscribed(*central, trainer()), (QStringList{"2AD2", "2AD9", "2ADA"})) << "not its training status";
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("KICKR CORE 5A1B: subscribed to 2ADA")));
    EXPECT_TRUE(store->ergAvailable());
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer control available — request control to start"));

    store->disconnectDevice(trainer());
    // The journal covers the whole test, so one write in total also means that connecting the
    // trainer sent it nothing. It is read without settling first, so the stop has to be issued
    // within `disconnectDevice` itself.
    const SimJournal writes = central->calls(SimCall::Kind::Write);
    ASSERT_EQ(writes.size(), 1) << "leaving the trainer tells it to stop";
    // In the Fitness Machine Service, 08 is the Stop or Pause op code and 01 selects stop.
    EXPECT_EQ(writes[0].value.toHex(), QByteArray("0801"));
    EXPECT_FALSE(store->ergAvailable());
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Connect a trainer to enable ERG"));
}

TEST_F(StoreTest, AControlPointIsWrittenAsItsPropertiesAllow) {
    launch();
    // Changed before the trainer is connected, so discovery already reports the control point as
    // writable without response only, and the stop command has to follow that.
    central->deviceAs<SimTrainer>(trainer())->offerControlPointWithoutResponseOnly();
    settle();
    connectAndSettle(trainer());
    ASSERT_TRUE(store->ergAvailable());
    store->disconnectDevice(trainer());
    const SimJournal writes = central->calls(SimCall::Kind::Write);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].writeType, BleWriteType::WithoutResponse);
    EXPECT_TRUE(loggedAt(logging::LogLevel::Warn, "erg").isEmpty());
}

TEST_F(StoreTest, AFailedControlPointWriteIsLogged) {
    launch();
    settle();
    connectAndSettle(trainer());
    ASSERT_TRUE(store->ergAvailable());
    // Here the change comes after discovery, unlike in the test above, so the stop command goes
    // out by the properties found earlier and is refused.
    central->deviceAs<SimTrainer>(trainer())->offerControlPointWithoutResponseOnly();  // it changed its mind
    store->disconnectDevice(trainer());
    // The refusal needs time to come back before the warning can be looked for.
    settle();
    EXPECT_EQ(loggedAt(logging::LogLevel::Warn, "erg"),
              QStringList{"Control point write failed: Writing is not permitted."});
}

TEST_F(StoreTest, EachZwiftRideUnitGetsItsOwnHandshake) {
    launch();
    settle();
    connectAndSettle(rideLeft());
    connectAndSettle(rideRight());
    const SimJournal writes = central->calls(SimCall::Kind::Write);
    // One write for each unit: connecting the second must neither skip its handshake nor repeat
    // the first one's.
    ASSERT_EQ(writes.size(), 2);
    for (const SimCall& w : writes) {
        EXPECT_EQ(w.value, QByteArrayLiteral("RideOn"));
        EXPECT_EQ(w.writeType, BleWriteType::WithoutResponse);
        EXPECT_EQ(w.characteristic.text(), QStringLiteral("00000003-19CA-4651-86E5-FA29DCDD09D1"));
    }
    EXPECT_EQ(logged("ble").filter(QStringLiteral("sent RideOn")).size(), 2);
    // The characteristic ending its first group in 3 takes the handshake and is not subscribed;
    // those with 2 and 4 are.
    EXPECT_EQ(subscribed(*central, rideLeft()), (QStringList{"00000002-19CA-4651-86E5-FA29DCDD09D1",
                                                             "00000004-19CA-4651-86E5-FA29DCDD09D1"}));
}

TEST_F(StoreTest, AServiceDiscoveryErrorIsLoggedAndTheServicesFoundAreStillUsed) {
    launch();
    settle();
    // `connectAndSettle` would run past the moment that matters, so the connection is started by
    // hand and the clock stopped halfway through it. The error is then in place before discovery
    // begins.
    store->connectDevice(heartStrap());
    settle(SimulatedCentral::kConnectSeconds / 2);
    central->apply(simfault::DiscoveryError{heartStrap(), QStringLiteral("Unlikely error")});
    settle();
    EXPECT_TRUE(loggedAt(logging::LogLevel::Warn, "ble").contains(QStringLiteral("HRM-Pro 41C2 service discovery failed: Unlikely error")));
    // The measurement is still subscribed, so the error ends in a warning and does not abandon the
    // setup of the link.
    EXPECT_EQ(subscribed(*central, heartStrap()), QStringList{"2A37"});
}
