// The simulated devices' packets against byte strings written out by hand from the Bluetooth layouts.
#include <gtest/gtest.h>

#include "Simulation/SimPackets.hpp"

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

}  // namespace

// Each packet starts with flags that say which fields follow, and optional fields left unset are
// omitted. Numbers are little-endian.
TEST(SimPackets, MeasurementsFollowTheBluetoothLayouts) {
    using namespace simpackets;
    struct Case {
        const char* what;
        QByteArray built;
        const char* expected;
    };
    // Flags 0x0044 announce cadence and power. Speed is in hundredths of km/h, 1000 = 0x03e8, and
    // cadence in half turns, 180 = 0xb4.
    IndoorBikeFields bike;
    bike.speedKmh = 10.0;
    bike.cadenceRpm = 90.0;
    bike.watts = 200;
    IndoorBikeFields bikeWithHeart;
    // In this layout a missing speed sets bit 0 rather than clearing it. The five energy bytes,
    // zero here, push the heart rate 0x8d to the end.
    bikeWithHeart.speedKmh = std::nullopt;
    bikeWithHeart.expendedEnergy = true;
    bikeWithHeart.heartRate = 141;
    // The distance takes three bytes, 1234 = 0x0004d2. The incline is in tenths, 15 = 0x0f, and
    // brings a ramp angle of zero with it.
    TreadmillFields run;
    run.speedKmh = 10.0;
    run.totalMeters = 1234;
    run.inclinePercent = 1.5;
    // Power follows a two-byte force, zero here; -2 is feff.
    TreadmillFields runPower;
    runPower.heartRate = 150;
    runPower.watts = -2;
    // Speed is in 1/256 m/s, so 1.0 is 0x0100; distance is in decimetres, 10000 = 0x2710.
    RscFields pod;
    pod.speedMps = 1.0;
    pod.cadenceSpm = 180;
    pod.totalMeters = 1000.0;
    pod.running = false;
    const Case cases[] = {
        {"heart rate, contact detected", heartRate({72, false, true, std::nullopt}), "0648"},
        {"heart rate, contact lost", heartRate({72, false, false, std::nullopt}), "0448"},
        {"heart rate, 16-bit with RR", heartRate({300, true, std::nullopt, 1024}), "112c010004"},
        {"cycling power, negative", cyclingPower({-1, std::nullopt}), "0000ffff"},
        {"cycling power with crank data", cyclingPower({200, std::make_pair(0x0102, 0x0400)}), "2000c80002010004"},
        {"csc crank only", csc({std::nullopt, std::make_pair(10, 2048)}), "020a000008"},
        {"csc wheel and crank", csc({std::make_pair(0x01020304u, 0x0506), std::make_pair(7, 8)}), "0304030201060507000800"},
        {"rsc with distance", rsc(pod), "020001b410270000"},
        {"indoor bike data", indoorBikeData(bike), "4400e803b400c800"},
        {"indoor bike data, heart rate behind energy", indoorBikeData(bikeWithHeart), "010300000000008d"},
        {"treadmill data", treadmillData(run), "0c00e803d204000f000000"},
        {"treadmill data, no speed", treadmillData(runPower), "0111960000feff"},
        {"rower data", rowerData(26.0, 300, 1000, 150), "2400342c01e803009600"},
        {"control point answer", controlPointAnswer(0x05, 0x01), "800501"},
        {"ride button held", zwiftRideButtons(0x0001), "2308feff03"},
        {"ride paddle", zwiftRideButtons(0x0000, std::make_pair(0, -100)), "2308ffff031a05080010c701"},
        {"ride keep-alive", zwiftRideKeepAlive(), "190800"},
    };
    for (const Case& c : cases) {
        // Comparing hex text makes a failure print readable packets.
        EXPECT_EQ(c.built.toHex(), hex(c.expected).toHex()) << c.what;
    }
}
