// Start-up, settings, adapter states, scanning and the listing rule.
#include "store_fixture.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::keyboard;
using simcatalog::trainer;
}  // namespace

TEST_F(StoreTest, ANewStoreStartsFromItsDefaultsAndLogsNothing) {
    // Launching runs no scheduled work, so without a settle the checks see the store just as it
    // was constructed, before the radio has reported its state.
    launch();
    EXPECT_EQ(store->status(), QStringLiteral("Bluetooth starting…"));
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Connect a trainer to enable ERG"));
    EXPECT_TRUE(store->stepSound());
    EXPECT_FALSE(store->shareEquipmentReports());
    EXPECT_TRUE(store->remembered().isEmpty());
    EXPECT_EQ(store->gear(), 12);
    EXPECT_EQ(store->ergTargetWatts(), 150);
    EXPECT_TRUE(store->simulatedRadio());
    const SensorSnapshot& s = store->snapshot();
    EXPECT_FALSE(s.hasPower || s.hasHeartRate || s.hasPace || s.hasDistance || s.hasCadence || s.hasIncline);
    EXPECT_FALSE(s.workoutMode.has_value());
    EXPECT_FALSE(s.planNextTarget.has_value());
    EXPECT_TRUE(logs.records().empty());
    // Reading a default must not write it into the settings.
    EXPECT_FALSE(settings->contains(SensorStore::stepSoundKey));
}

TEST_F(StoreTest, SwitchesAreReadOnceAndStoredAtOnce) {
    // Both values are stored before the launch because the store reads them while it starts. A
    // later change made directly in the settings is not what this test covers.
    settings->set(SensorStore::stepSoundKey, false);
    settings->set(SensorStore::shareEquipmentReportsKey, QStringLiteral("maybe"));
    launch();
    EXPECT_FALSE(store->stepSound());
    EXPECT_FALSE(store->shareEquipmentReports()) << "a value of the wrong type reads as the default";
    store->setStepSound(true);
    store->setShareEquipmentReports(true);
    // The fallback given here is false, so reading true proves that the setter stored the value.
    EXPECT_TRUE(settings->value(SettingKey<bool>{SensorStore::stepSoundKey, false}));
    EXPECT_TRUE(settings->value(SettingKey<bool>{SensorStore::shareEquipmentReportsKey, false}));
    // The new store shares nothing with the old one but the settings, so the switches can only
    // come back from there.
    launch();
    EXPECT_TRUE(store->stepSound());
    EXPECT_TRUE(store->shareEquipmentReports());
}

TEST_F(StoreTest, AdapterStatesDriveTheStatusLineAndTheScan) {
    // The number in the status text follows the adapter state: 2 for unsupported here, 4 for
    // powered off below.
    launch(AdapterState::Unsupported);
    settle();
    EXPECT_EQ(store->status(), QStringLiteral("Bluetooth unavailable (2)"));
    store->scan();
    settle();
    EXPECT_TRUE(store->peripherals().isEmpty()) << "no scan while the radio is not powered on";
    EXPECT_TRUE(central->calls(SimCall::Kind::StartScan).isEmpty());

    // The log is not cleared between the launches, so the list checked at the end begins with the
    // first launch's message.
    launch();
    settle();
    central->apply(simfault::Adapter{AdapterState::PoweredOff});
    settle();
    EXPECT_EQ(store->status(), QStringLiteral("Bluetooth unavailable (4)"));
    // Nothing calls scan here: the return to powered on starts it again by itself, which is why
    // "Ready" and "Scanning…" appear twice in the log.
    central->apply(simfault::Adapter{AdapterState::PoweredOn});
    settle();
    EXPECT_EQ(logged("status"), (QStringList{"Bluetooth unavailable (2)", "Ready", "Scanning…", "Bluetooth unavailable (4)",
                                             "Ready", "Scanning…"}));
}

TEST_F(StoreTest, TheScanListsFitnessDevicesAndTheOnesHeldByOthersOnce) {
    launch();
    settle();
    // The two Zwift Ride lines are separate units with the same name, so the list must not merge
    // devices by name. The strap marked as held is linked by someone else and is listed all the
    // same.
    EXPECT_EQ(listed(), (QStringList{"TICKR FIT 7D21 [held]", "ASSIOMA DUO 0F7E [available]", "HRM-Pro 41C2 [available]",
                                     "Horizon T202 66E0 [available]", "KICKR CORE 5A1B [available]",
                                     "Stryd 9C44 [available]", "Wahoo CADENCE 3B1F [available]",
                                     "WaterRower S4 2C9D [available]", "Zwift Ride [available]", "Zwift Ride [available]"}))
        << "the keyboard is no fitness device; the right Ride unit advertises its service in the overflow list";
    EXPECT_EQ(store->peripherals().first().id, simcatalog::heldStrap()) << "system-connected devices come first";
    EXPECT_TRUE(logged("ble").contains(QStringLiteral("Found KICKR CORE 5A1B (5E1A0001, RSSI -54)")));

    store->scan();
    settle();
    // The count runs over both scans, one line from the automatic scan at launch and one from the
    // scan just requested.
    EXPECT_EQ(logged("ble").filter(QStringLiteral("Found KICKR")).size(), 2) << "once per scan";

    // Changed while the store is running: no new launch is needed, only another scan.
    settings->set(DeviceFilter::showAllKey, true);
    store->scan();
    settle();
    EXPECT_TRUE(listed().contains(QStringLiteral("K380 Keyboard [available]"))) << "the setting applies to the next discovery";
}

TEST_F(StoreTest, ConnectingStopsTheScanAndADeviceComingLaterWaitsForTheNextScan) {
    launch();
    // The strap leaves range before the first settle, so the scan at launch never gets to see it.
    central->apply(simfault::Range{heartStrap(), false});
    settle();
    connectAndSettle(trainer());
    // The strap is back within range, but connecting the trainer ended the scan, so nothing picks
    // it up until the next one is requested.
    central->apply(simfault::Range{heartStrap(), true});
    settle();
    EXPECT_FALSE(listed().contains(QStringLiteral("HRM-Pro 41C2 [available]")));
    store->scan();
    settle();
    EXPECT_TRUE(listed().contains(QStringLiteral("HRM-Pro 41C2 [available]")));
    // The radio also reports this link as held by the system. The store must recognise it as its
    // own and show "mine", not "held".
    EXPECT_TRUE(listed().contains(QStringLiteral("KICKR CORE 5A1B [mine]"))) << "our own link is held at system level too";
    (void)keyboard;
}
