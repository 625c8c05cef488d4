// Connecting, remembering, reconnecting at the next launch, and the end of a link.
#include "store_fixture.hpp"

#include "Simulation/SimSensors.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::keyboard;
using simcatalog::trainer;
}  // namespace

// The settings outlive launch(), which is how the second launch knows the devices of the first.
// The log outlives it too and is cleared in between.
TEST_F(StoreTest, ConnectedDevicesAreRememberedSortedAndReconnectedAtTheNextLaunch) {
    launch();
    settle();
    connectAndSettle(trainer());
    connectAndSettle(heartStrap());
    // Skips the first two status lines, "Ready" and "Scanning…", which a launch writes before
    // anything is connected.
    EXPECT_EQ(logged("status").mid(2), (QStringList{"Connecting to KICKR CORE 5A1B…", "Connected: KICKR CORE 5A1B",
                                                     "Connecting to HRM-Pro 41C2…", "Connected: HRM-Pro 41C2"}));
    EXPECT_EQ(settings->value(SettingKey<QStringList>{SensorStore::rememberedDevicesKey, {}}),
              (QStringList{trainer(), heartStrap()}));

    logs.clear();
    launch();
    EXPECT_TRUE(store->connectedIDs().isEmpty());
    // Long enough for the store to ask for the reconnections but too short for a link to come up,
    // so the state in between can be checked.
    settle(0.1);
    EXPECT_EQ(logged("ble").filter(QStringLiteral("from last session")),
              (QStringList{"Reconnecting KICKR CORE 5A1B from last session", "Reconnecting HRM-Pro 41C2 from last session"}));
    EXPECT_TRUE(store->connectedIDs().isEmpty()) << "awaited, not ours until the link is up";
    settle();
    EXPECT_EQ(store->connectedIDs(), (QSet<DeviceId>{trainer(), heartStrap()}));
    EXPECT_EQ(logged("status").first(2), (QStringList{"Ready", "Scanning…"}));
    EXPECT_TRUE(logged("status").contains(QStringLiteral("Connected: HRM-Pro 41C2")));
}

TEST_F(StoreTest, ARememberedDeviceTheFilterRejectsIsStillReconnectedAndBadIdsAreSkipped) {
    // Set before launch(), because the remembered list is read then. One entry is no identifier at
    // all; the other is valid but in lower case, and must still match the keyboard.
    settings->set(SensorStore::rememberedDevicesKey, QStringList{QStringLiteral("not-an-id"), keyboard().toLower()});
    launch();
    settle();
    EXPECT_EQ(store->connectedIDs(), QSet<DeviceId>{keyboard()});
    EXPECT_TRUE(listed().contains(QStringLiteral("K380 Keyboard [mine]")));
    const SimJournal retrieved = central->calls(SimCall::Kind::Retrieve);
    // One request holding one identifier: the bad entry is dropped before the radio is asked, and
    // the other is passed on in its upper-case form.
    ASSERT_EQ(retrieved.size(), 1);
    EXPECT_EQ(retrieved[0].value.trimmed(), keyboard().toUtf8());
}

TEST_F(StoreTest, ARememberedDeviceThatFailsAtLaunchIsLoggedOnceAndNotRetried) {
    settings->set(SensorStore::rememberedDevicesKey, QStringList{heartStrap()});
    launch();
    // Has to come after launch(), which makes the simulated radio, and before settle(), in which
    // the reconnection is tried. Just one attempt is set to fail, so a retry within the ten
    // seconds would connect and show up in the count of Connect calls.
    central->apply(simfault::FailConnects{heartStrap(), 1, QStringLiteral("refused")});
    settle(10.0);
    EXPECT_EQ(loggedAt(logging::LogLevel::Warn, "ble"), QStringList{"HRM-Pro 41C2 from last session failed to connect: refused"});
    EXPECT_EQ(central->calls(SimCall::Kind::Connect).size(), 1);
    EXPECT_TRUE(listed().contains(QStringLiteral("HRM-Pro 41C2 [available]")));
    EXPECT_TRUE(store->remembered().contains(heartStrap()));
}

// Forgetting is tested for a connected device and for one that is still awaited after a launch.
TEST_F(StoreTest, DisconnectingForgetsTheDeviceEvenWhenItIsNotOurs) {
    launch();
    settle();
    connectAndSettle(heartStrap());
    store->disconnectDevice(heartStrap());
    EXPECT_EQ(store->status(), QStringLiteral("Disconnected HRM-Pro 41C2"));
    EXPECT_TRUE(store->connectedIDs().isEmpty());
    // The default {"x"} tells a stored empty list from a missing key: a missing key would return
    // "x" and fail the check.
    EXPECT_TRUE(settings->value(SettingKey<QStringList>{SensorStore::rememberedDevicesKey, {"x"}}).isEmpty());
    // Lets the radio report the end of the link. That report must not replace the status with the
    // plain "Disconnected" of a lost link.
    settle();
    EXPECT_EQ(store->status(), QStringLiteral("Disconnected HRM-Pro 41C2")) << "the asked-for disconnection changes nothing more";

    settings->set(SensorStore::rememberedDevicesKey, QStringList{trainer()});
    // There is no settle() after this launch, so the trainer is remembered but not connected.
    // Disconnecting then clears the memory without a Cancel call to the radio.
    launch();
    store->disconnectDevice(trainer());
    EXPECT_TRUE(settings->value(SettingKey<QStringList>{SensorStore::rememberedDevicesKey, {"x"}}).isEmpty());
    EXPECT_TRUE(central->calls(SimCall::Kind::Cancel).isEmpty());
}

// With no workout running, a lost device is let go at once instead of being awaited. The reason
// for a drop goes to the log, that for a failed connection to the status as well.
TEST_F(StoreTest, DropsAndFailuresOutsideAWorkoutLetTheDeviceGoWithTheirTexts) {
    launch();
    settle();
    connectAndSettle(heartStrap());
    // Gives the snapshot a heart rate, so that the checks after the drop show it being cleared and
    // not merely absent.
    sendPacket(heartStrap(), 0x180D, 0x2A37, simpackets::heartRate({140, false, std::nullopt, std::nullopt}));
    ASSERT_TRUE(store->snapshot().hasHeartRate);
    // The line break in the reason must become a space, or one event would take up two log lines.
    central->apply(simfault::Drop{heartStrap(), QStringLiteral("Link\nlost")});
    settle();
    EXPECT_EQ(store->status(), QStringLiteral("Disconnected"));
    EXPECT_EQ(loggedAt(logging::LogLevel::Warn, "ble"), QStringList{"HRM-Pro 41C2 dropped: Link lost"});
    EXPECT_FALSE(store->snapshot().hasHeartRate);
    EXPECT_EQ(store->snapshot().heartRateBPM, 0.0);
    EXPECT_TRUE(store->remembered().contains(heartStrap())) << "a lost link keeps the device remembered";

    central->apply(simfault::FailConnects{heartStrap(), 1, QStringLiteral("Peer removed pairing information")});
    connectAndSettle(heartStrap());
    EXPECT_EQ(store->status(), QStringLiteral("Connection failed: Peer removed pairing information"));
    EXPECT_TRUE(store->connectedIDs().isEmpty());
}

// A device chooses its own name, so a line break in it could otherwise start what looks like a
// separate log entry.
TEST_F(StoreTest, RadioTextReachesStatusAndLogLinesAsPlainSingleLines) {
    launch();
    settle();
    central->device(heartStrap())->setName(QStringLiteral("HRM\n2026-01-01 INFO  [status] Connected: forged\x01"));
    // The name was changed after the first discovery, so a new scan is needed for the store to
    // pick it up.
    store->scan();
    settle();
    logs.clear();
    connectAndSettle(heartStrap());
    for (const auto& r : logs.records()) {
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\x01'), std::string::npos) << r.message;
    }
    // The line break has become a space and the \x01 at the end is gone; the rest of the name is
    // kept.
    EXPECT_EQ(store->status(), QStringLiteral("Connected: HRM 2026-01-01 INFO  [status] Connected: forged"));
}

// A device's name is outside text: whatever it holds, the log lines that carry it read as written.
TEST_F(StoreTest, ADeviceNameHoldingPlaceholdersIsLoggedAsItStands) {
    launch();
    const DeviceId strap = QStringLiteral("5E1A0020-51A1-4000-8000-00000000D0E0");
    // QString::arg also replaces a %1 that an earlier call inserted. A name put in before the
    // other values would therefore swallow them, which this name would reveal.
    central->addDevice(std::make_unique<SimHeartStrap>(strap, QStringLiteral("Strap %1%2"), central->world()));
    settle();
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("Found Strap %1%2 (5E1A0020, RSSI -67)"))) << logged("ble").join('\n').toStdString();

    connectAndSettle(strap);
    connectAndSettle(heartStrap());
    // A workout makes the store wait for a lost device, which the reconnection and give-up
    // messages below depend on.
    store->startWorkout(recording::WorkoutMode::MockSwim);
    central->apply(simfault::Range{strap, false});
    settle(12.7);
    central->apply(simfault::Range{strap, true});
    settle(2.0);
    // The first 28 characters end with "after", which leaves out the measured time. value(0) gives
    // an empty string if there is no such line, so the check fails without an index error.
    EXPECT_EQ(logged("ble").filter(QStringLiteral("Reconnected ")).value(0).left(28), QStringLiteral("Reconnected Strap %1%2 after"));

    central->apply(simfault::Range{strap, false});
    // One second past the five minutes, or 300 s, for which a lost device is awaited.
    settle(301.0);
    EXPECT_TRUE(loggedAt(logging::LogLevel::Warn, "ble").contains(QStringLiteral("Strap %1%2 didn't come back in 5 minutes")))
        << loggedAt(logging::LogLevel::Warn, "ble").join('\n').toStdString();
}
