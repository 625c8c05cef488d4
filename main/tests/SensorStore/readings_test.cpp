// Notifications filling the live snapshot.
#include "store_fixture.hpp"

#include "equipment/equipment_log.hpp"

namespace {
using simcatalog::cadenceSensor;
using simcatalog::footpod;
using simcatalog::heartStrap;
using simcatalog::powerMeter;
using simcatalog::trainer;
using simcatalog::treadmill;
using namespace simpackets;

// An empty optional leaves the field unset, which is not the same as passing 0: the tests below
// rely on the store treating a missing speed, 0 W and 0 bpm each in its own way.
QByteArray treadmillPacket(std::optional<double> kmh, std::optional<std::uint32_t> meters, std::optional<double> incline,
                           std::optional<std::int16_t> watts = std::nullopt, std::optional<std::uint8_t> heart = std::nullopt) {
    TreadmillFields f;
    f.speedKmh = kmh;
    f.totalMeters = meters;
    f.inclinePercent = incline;
    f.watts = watts;
    f.heartRate = heart;
    return treadmillData(f);
}

QByteArray podPacket(double mps, std::uint8_t spm, std::optional<double> meters) {
    RscFields f;
    f.speedMps = mps;
    f.cadenceSpm = spm;
    f.totalMeters = meters;
    return rsc(f);
}

}  // namespace

// The launch is settled before each test so that the adapter's state has reached the store by the
// time a device is connected.
class ReadingsTest : public StoreTest {
protected:
    void SetUp() override {
        launch();
        settle();
    }
};

TEST_F(ReadingsTest, TreadmillDataFillsPaceInclineAndMachineDistanceButNotZeroPowerOrHeartRate) {
    connectAndSettle(treadmill());
    // The machine's counter already stands at 100 m, and this packet only sets the base. The next
    // one reads 103 m, so the distance shown is 103 - 100 = 3 m. The speed is 10.8 / 3.6 = 3.0
    // m/s.
    sendPacket(treadmill(), 0x1826, 0x2ACD, treadmillPacket(10.8, 100, 2.5, 0, 0));
    clock.advance(1.0);
    sendPacket(treadmill(), 0x1826, 0x2ACD, treadmillPacket(10.8, 103, 2.5));
    // The reference must follow the live snapshot, since the checks after the next packet read
    // through it as well.
    const SensorSnapshot& s = store->snapshot();
    EXPECT_DOUBLE_EQ(s.speedMps, 3.0);
    EXPECT_TRUE(s.hasPace);
    EXPECT_DOUBLE_EQ(s.inclinePercent, 2.5);
    EXPECT_TRUE(s.hasIncline);
    EXPECT_DOUBLE_EQ(s.distanceMeters, 3.0);
    EXPECT_TRUE(s.distanceFromMachine);
    EXPECT_TRUE(s.hasDistance);
    EXPECT_FALSE(s.hasPower) << "0 W inside treadmill data is ignored";
    EXPECT_FALSE(s.hasHeartRate);

    // Speed and incline are missing this time, so their values fall to 0 while the pace flag
    // stays. Power and heart rate are above zero now and are therefore taken from the treadmill,
    // unlike the zeros of the first packet.
    sendPacket(treadmill(), 0x1826, 0x2ACD, treadmillPacket(std::nullopt, std::nullopt, std::nullopt, 180, 150));
    EXPECT_EQ(s.speedMps, 0.0) << "no speed field shows 0";
    EXPECT_TRUE(s.hasPace);
    EXPECT_EQ(s.inclinePercent, 0.0);
    EXPECT_DOUBLE_EQ(s.powerWatts, 180.0);
    EXPECT_DOUBLE_EQ(s.heartRateBPM, 150.0);
}

TEST_F(ReadingsTest, IndoorBikeDataSetsPowerEvenAtZeroAndCadence) {
    connectAndSettle(trainer());
    IndoorBikeFields f;
    f.speedKmh = 30.0;
    f.cadenceRpm = 91.0;
    // Zero watts from a bike is a real reading, as when the rider coasts, so it must raise the
    // power flag. The zero heart rate in the same packet must not raise its flag.
    f.watts = 0;
    f.heartRate = 0;
    sendPacket(trainer(), 0x1826, 0x2AD2, indoorBikeData(f));
    const SensorSnapshot& s = store->snapshot();
    EXPECT_TRUE(s.hasPower);
    EXPECT_EQ(s.powerWatts, 0.0);
    EXPECT_DOUBLE_EQ(s.cadenceRPM, 91.0);
    EXPECT_FALSE(s.hasHeartRate);
    EXPECT_FALSE(s.hasPace) << "a bike's speed is not shown as pace";
    EXPECT_FALSE(s.hasDistance);
}

TEST_F(ReadingsTest, AFootpodYieldsPaceAndDistanceToATreadmillForThreeSeconds) {
    connectAndSettle(treadmill());
    connectAndSettle(footpod());
    // The treadmill's 10.8 km/h is 3.0 m/s and the footpod sends 2.5 m/s, so the speed shown tells
    // which of the two won.
    sendPacket(treadmill(), 0x1826, 0x2ACD, treadmillPacket(10.8, 500, 1.0));
    clock.advance(2.9);
    sendPacket(footpod(), 0x1814, 0x2A53, podPacket(2.5, 170, 42.0));
    EXPECT_DOUBLE_EQ(store->snapshot().speedMps, 3.0);
    EXPECT_DOUBLE_EQ(store->snapshot().cadenceRPM, 170.0) << "the footpod's cadence is kept";
    // This brings the treadmill's last packet to an age of 3.0 s, where the footpod already takes
    // over. The limit is exclusive here, whereas a reading's own expiry still shows it at 3.0 s.
    clock.advance(0.1);
    sendPacket(footpod(), 0x1814, 0x2A53, podPacket(2.5, 171, 43.0));
    EXPECT_DOUBLE_EQ(store->snapshot().speedMps, 2.5);
    EXPECT_EQ(logged("ble").filter(QStringLiteral("footpod pace and distance ignored")),
              QStringList{"Treadmill data present: footpod pace and distance ignored, cadence kept"});
    // A fresh treadmill packet puts the footpod back in second place, so its next pace is ignored
    // again, this time without another log line.
    sendPacket(treadmill(), 0x1826, 0x2ACD, treadmillPacket(10.8, 501, 1.0));
    sendPacket(footpod(), 0x1814, 0x2A53, podPacket(2.5, 171, 44.0));
    EXPECT_EQ(logged("ble").filter(QStringLiteral("footpod pace")).size(), 1) << "logged once per run";
}

TEST_F(ReadingsTest, HeartRateExpiresAfterThreeSecondsAtTheNextRefresh) {
    connectAndSettle(heartStrap());
    // A strap's zero raises the flag, while a zero inside treadmill or bike data does not.
    sendPacket(heartStrap(), 0x180D, 0x2A37, heartRate({0, false, std::nullopt, std::nullopt}));
    EXPECT_TRUE(store->snapshot().hasHeartRate) << "0 bpm from a strap is shown";
    sendPacket(heartStrap(), 0x180D, 0x2A37, heartRate({72, false, true, std::nullopt}));
    EXPECT_EQ(store->snapshot().heartRateBPM, 72.0);
    settle(3.0);
    EXPECT_EQ(store->snapshot().heartRateBPM, 72.0) << "3.0 s old is still shown";
    // The value is dropped by a refresh and not at the moment it turns 3 s old, so the extra half
    // second leaves time for one to run.
    settle(0.5);
    EXPECT_EQ(store->snapshot().heartRateBPM, 0.0);
    EXPECT_TRUE(store->snapshot().hasHeartRate) << "the flag stays until the link is lost";
}

TEST_F(ReadingsTest, PowerIsSmoothedOverThreeSecondsAndFallsToZeroWhenTheMeterGoesQuiet) {
    connectAndSettle(powerMeter());
    sendPacket(powerMeter(), 0x1818, 0x2A63, cyclingPower({200, std::nullopt}));
    clock.advance(1.0);
    sendPacket(powerMeter(), 0x1818, 0x2A63, cyclingPower({300, std::nullopt}));
    EXPECT_EQ(store->snapshot().powerWatts, 300.0);
    // The display value is the mean of the readings in the window, (200 + 300) / 2 = 250, while
    // the plain power is the latest reading alone.
    EXPECT_EQ(store->snapshot().powerDisplayWatts, 250.0);
    int changes = 0;
    // Counting starts after the last packet, so the changes seen can only come from the store's
    // own refreshes.
    QObject::connect(store.get(), &SensorStore::snapshotChanged, [&] { ++changes; });
    // Afterwards the two readings are 4.5 s and 3.5 s old, so both have left the 3 s window.
    settle(3.5);
    EXPECT_EQ(store->snapshot().powerDisplayWatts, 0.0);
    EXPECT_TRUE(store->snapshot().hasPower);
    EXPECT_GT(changes, 0);
}

// Power, cadence and speed last set more than 3 s ago read 0 from the next refresh on, like the heart rate;
// their panels stay.
TEST_F(ReadingsTest, PowerCadenceAndSpeedExpireToZeroAfterThreeSeconds) {
    connectAndSettle(powerMeter());
    connectAndSettle(footpod());
    sendPacket(powerMeter(), 0x1818, 0x2A63, cyclingPower({200, std::nullopt}));
    sendPacket(footpod(), 0x1814, 0x2A53, podPacket(3.0, 170, std::nullopt));
    settle(3.0);
    EXPECT_EQ(store->snapshot().powerWatts, 200.0) << "3.0 s old is still shown";
    EXPECT_EQ(store->snapshot().cadenceRPM, 170.0);
    EXPECT_EQ(store->snapshot().speedMps, 3.0);
    // Past the limit the values go to 0 but the flags stay. Only a lost link takes the flags away,
    // as the last test of this group shows.
    settle(0.5);
    const SensorSnapshot& s = store->snapshot();
    EXPECT_EQ(s.powerWatts, 0.0);
    EXPECT_EQ(s.cadenceRPM, 0.0);
    EXPECT_EQ(s.speedMps, 0.0);
    EXPECT_TRUE(s.hasPower && s.hasCadence && s.hasPace) << "the flags stay until the link is lost";
    sendPacket(powerMeter(), 0x1818, 0x2A63, cyclingPower({180, std::nullopt}));
    EXPECT_EQ(store->snapshot().powerWatts, 180.0) << "a new reading shows at once";
}

TEST_F(ReadingsTest, CadenceComesFromCrankEventsAndAPacketWithoutCrankDataChangesNothing) {
    connectAndSettle(cadenceSensor());
    // Cadence needs the difference between two crank events, so the first packet only sets the
    // base.
    sendPacket(cadenceSensor(), 0x1816, 0x2A5B, csc({std::nullopt, std::make_pair(100, 1024)}));
    // Event times count in 1/1024 s. One turn in 683 ticks is 0.667 s, or about 89.96 rpm, hence
    // the tolerance of 0.1.
    sendPacket(cadenceSensor(), 0x1816, 0x2A5B, csc({std::nullopt, std::make_pair(101, 1024 + 683)}));
    EXPECT_NEAR(store->snapshot().cadenceRPM, 90.0, 0.1);
    // The crank pair is absent here, and the last cadence must stay instead of falling to 0.
    sendPacket(cadenceSensor(), 0x1816, 0x2A5B, csc({std::make_pair(10u, 512), std::nullopt}));
    EXPECT_NEAR(store->snapshot().cadenceRPM, 90.0, 0.1);
}

TEST_F(ReadingsTest, TruncatedPacketsAreDroppedWithoutTouchingTheSnapshot) {
    connectAndSettle(heartStrap());
    sendPacket(heartStrap(), 0x180D, 0x2A37, heartRate({72, false, std::nullopt, std::nullopt}));
    const auto before = store->snapshot().heartRateBPM;
    int changes = 0;
    QObject::connect(store.get(), &SensorStore::snapshotChanged, [&] { ++changes; });
    // The flag byte 01 announces a two-byte heart rate, so a whole packet has 3 bytes and this one
    // ends early.
    central->play({{0.0, simfault::Packet{{heartStrap(), BleUuid::fromShort(0x180D), BleUuid::fromShort(0x2A37)},
                                          QByteArray::fromHex("0148")}}});
    // Kept far below 3 s, because the expiry of the valid reading would otherwise count as a
    // change.
    settle(0.1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(store->snapshot().heartRateBPM, before);
    EXPECT_TRUE(loggedAt(logging::LogLevel::Warn, "decode")
                    .contains(QStringLiteral("Rejected heart rate packet [01 48]: heart rate needs 3 bytes but the packet has 2")));
}

TEST_F(ReadingsTest, EveryReadingIsCreditedToItsDeviceAndALostLinkClearsThemAll) {
    connectAndSettle(heartStrap());
    connectAndSettle(powerMeter());
    equipment::EquipmentLog& log = *store->equipment();
    // The workout is opened in the equipment log directly, so the roles can be credited without
    // the store running a ride.
    log.start_workout("w", recording::WorkoutMode::Biking, store->now());
    sendPacket(heartStrap(), 0x180D, 0x2A37, heartRate({130, false, std::nullopt, std::nullopt}));
    sendPacket(powerMeter(), 0x1818, 0x2A63, cyclingPower({210, std::nullopt}));
    EXPECT_EQ(log.device(heartStrap().toStdString())->roles, std::vector{equipment::EquipmentRole::HeartRate});
    EXPECT_EQ(log.device(powerMeter().toStdString())->roles, std::vector{equipment::EquipmentRole::Power});

    // Only the strap drops, yet the power meter's reading is cleared too, although its link still
    // stands.
    central->apply(simfault::Drop{heartStrap()});
    settle(0.1);
    const SensorSnapshot& s = store->snapshot();
    // False flags set a lost link apart from an expired reading, which goes to 0 and keeps its
    // flag.
    EXPECT_FALSE(s.hasPower || s.hasHeartRate);
    EXPECT_EQ(s.powerWatts, 0.0) << "the remaining device's readings wait for its next notification";
}
