// Golden packets written by hand from the Bluetooth SIG layouts of the six measurement characteristics.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "decode/hex.hpp"
#include "decode/measurements.hpp"

using decode::DecodeError;
using Bytes = std::vector<std::uint8_t>;

namespace {

// `needed` is the whole packet length up to the end of the named field, counted from byte 0, and
// not the width of the field: a two-byte cadence straight after two flag bytes needs 4. `len` is
// the size of the packet that was given.
DecodeError truncated(const char* field, std::uint32_t needed, std::uint32_t len) {
    return DecodeError::truncated(field, needed, len);
}

// One table row. The variant makes a row expect either a full record or an error, so a row can't
// ask for both or for neither.
template <typename Record>
struct Case {
    Bytes packet;
    std::variant<Record, DecodeError> expected;
};

// Runs each row through the decoder and stops at the first failed ASSERT: in a void helper it
// returns from this function only, so the remaining rows of that table are then not checked.
// EXPECT failures let the loop go on.
template <typename Record, typename Decoder>
void expect_table(const std::vector<Case<Record>>& cases, Decoder decoder) {
    for (const auto& c : cases) {
        // The trace lasts for one pass of the loop, so a failure below names the bytes of its own
        // row only.
        SCOPED_TRACE("packet [" + decode::hex(c.packet) + "]");
        const auto result = decoder(c.packet);
        // `get_if` gives null when the row holds an error, which is what picks the branch.
        if (const auto* record = std::get_if<Record>(&c.expected)) {
            // Has to be an ASSERT, since `value()` on the next line presumes success; the
            // decoder's own message explains a rejection that was not expected.
            ASSERT_TRUE(result.ok()) << result.error().message();
            EXPECT_TRUE(result.value() == *record);
        } else {
            // Guards the `error()` calls below in the same way, for a packet that was decoded
            // although the row expects a rejection.
            ASSERT_FALSE(result.ok());
            // The texts are compared first because a mismatch then prints both messages; the
            // equality check after it covers the error objects themselves.
            EXPECT_EQ(result.error().message(), std::get<DecodeError>(c.expected).message());
            EXPECT_TRUE(result.error() == std::get<DecodeError>(c.expected));
        }
    }
}

// km/h to m/s, as the layouts give speed in 0.01 km/h.
double kmh(double speed) { return speed / 3.6; }

}  // namespace

// Bit 0 of the flags picks the width of the rate, so the same two bytes are enough with flags 0x00
// and one short with 0x01. In the two-byte form 0x2C 0x01 is 0x012C, which is 300. Bits 1 and 2
// matter together: only 0x04 without 0x02 turns the 72 into 0, while 0x00, 0x02 and 0x06 keep it.
TEST(DecodeHeartRate, FlagsChooseWidthAndContact) {
    using decode::HeartRate;
    // The record type must be spelled out, because a braced list gives the compiler nothing to
    // deduce it from; the decoder's type is deduced.
    expect_table<HeartRate>(
        {
            {{}, truncated("flags", 1, 0)},
            {{0x00}, truncated("heart rate", 2, 1)},
            {{0x00, 0x48}, HeartRate{0x00, 72}},
            {{0x01, 0x48, 0x00}, HeartRate{0x01, 72}},
            {{0x01, 0x2C, 0x01}, HeartRate{0x01, 300}},  // uint16, low byte first
            {{0x01, 0x48}, truncated("heart rate", 3, 2)},
            {{0x06, 0x48}, HeartRate{0x06, 72}},  // contact supported and detected
            {{0x04, 0x48}, HeartRate{0x04, 0}},   // supported, not detected
            {{0x02, 0x48}, HeartRate{0x02, 72}},  // detected without "supported": the rate stands
            {{0x18, 0x50, 0x34, 0x12, 0x00, 0x04}, HeartRate{0x18, 80}},  // energy and RR intervals ignored
            {{0x10, 0x48, 0x00}, HeartRate{0x10, 72}},  // an RR interval cut short is never read
        },
        decode::decode_heart_rate);
}

// The flags take two bytes, low byte first, so 0x20 0x01 is kept as 0x0120. The power after them
// is a signed 16-bit number: 0xFF 0xFF is -1, 0x00 0x80 is the lowest value, -32768, and 0xC8 0x00
// is 200. One byte of it is not enough, and the error then asks for 4, which is flags and power
// together.
TEST(DecodeCyclingPower, ReadsSignedInstantaneousPower) {
    using decode::CyclingPower;
    expect_table<CyclingPower>(
        {
            {{}, truncated("flags", 2, 0)},
            {{0x00}, truncated("flags", 2, 1)},
            {{0x00, 0x00, 0xFF}, truncated("instantaneous power", 4, 3)},
            {{0x00, 0x00, 0xFF, 0xFF}, CyclingPower{0x0000, -1}},
            {{0x00, 0x00, 0x00, 0x80}, CyclingPower{0x0000, -32768}},
            {{0x20, 0x01, 0xC8, 0x00, 0x5A, 0x00, 0x00}, CyclingPower{0x0120, 200}},  // other fields ignored
        },
        decode::decode_cycling_power);
}

// Speed is a 16-bit count of 1/256 m/s, so 0x80 0x02 is 640 / 256 = 2.5, and cadence is a single
// byte. Total distance is a 32-bit count of 0.1 m: 0x10 0x27 is 10000, or 1000 m, and four 0xFF
// bytes give 429496729.5 m without wrapping.
TEST(DecodeRunningSpeedCadence, StrideSkippedDistanceInDecimetres) {
    using decode::RunningSpeedCadence;
    // Bit 0 puts two stride bytes in front of the distance, so the distance needs 8 bytes without
    // a stride and 10 with one. The stride is left out of the record, but a packet that ends
    // inside it is still rejected.
    expect_table<RunningSpeedCadence>(
        {
            {{}, truncated("flags", 1, 0)},
            {{0x00}, truncated("speed", 3, 1)},
            {{0x00, 0x00}, truncated("speed", 3, 2)},
            {{0x00, 0x00, 0x01}, truncated("cadence", 4, 3)},
            {{0x02, 0x00, 0x01, 0xB4, 0x10, 0x27, 0x00, 0x00}, RunningSpeedCadence{0x02, 1.0, 180, 1000.0}},
            {{0x04, 0x00, 0x02, 0xAA}, RunningSpeedCadence{0x04, 2.0, 170, std::nullopt}},  // status bit ignored
            {{0x00, 0x01, 0x00, 0x00}, RunningSpeedCadence{0x00, 1.0 / 256, 0, std::nullopt}},
            {{0x01, 0x00, 0x01, 0xB4, 0x64}, truncated("stride length", 6, 5)},
            {{0x01, 0x00, 0x01, 0xB4, 0x64, 0x00}, RunningSpeedCadence{0x01, 1.0, 180, std::nullopt}},
            {{0x03, 0x80, 0x02, 0x5A, 0x64, 0x00, 0x0A, 0x00, 0x00, 0x00}, RunningSpeedCadence{0x03, 2.5, 90, 1.0}},
            {{0x03, 0x80, 0x02, 0x5A, 0x64, 0x00, 0x0A, 0x00, 0x00}, truncated("total distance", 10, 9)},
            {{0x02, 0x00, 0x01, 0xB4, 0x10, 0x27, 0x00}, truncated("total distance", 8, 7)},
            {{0x02, 0x00, 0x01, 0xB4, 0xFF, 0xFF, 0xFF, 0xFF}, RunningSpeedCadence{0x02, 1.0, 180, 429496729.5}},
        },
        decode::decode_running_speed_cadence);
}

// Fields have no fixed place: each flagged field moves the ones after it, so the needed length in
// an error depends on the flags. Bit 0 works the other way round from the rest, as speed is there
// when the bit is clear. That is why most rows set it: the field under test then starts at byte 2.
TEST(DecodeIndoorBikeData, EachFlagBitAndItsTruncation) {
    using decode::IndoorBikeData;
    // Takes optionals so that a row can mix `none` with plain numbers. The last two arguments are
    // power, then heart rate; the treadmill helper below has them the other way round, and a swap
    // would still compile.
    const auto bike = [](std::uint16_t flags, std::optional<double> speed, std::optional<double> cadence,
                         std::optional<double> distance, std::optional<double> power, std::optional<double> hr) {
        return IndoorBikeData{flags, speed, cadence, distance, power, hr};
    };
    const auto none = std::nullopt;
    // Cadence comes in half revolutions, so 0xB5 is 181 / 2 = 90.5 rpm. Distance has three bytes
    // and tops out at 16777215 m, and power is signed, so 0x9C 0xFF is -100 W. Averages and
    // resistance are tested for length but not kept. In the last row the flags 0x02FE give 2 + 2 +
    // 2 + 2 + 2 + 3 + 2 + 2 + 2 + 1 = 20 bytes, with the heart rate in the final one.
    expect_table<IndoorBikeData>(
        {
            {{}, truncated("flags", 2, 0)},
            {{0x44}, truncated("flags", 2, 1)},
            {{0x00, 0x00}, truncated("speed", 4, 2)},
            {{0x00, 0x00, 0x10}, truncated("speed", 4, 3)},
            {{0x01, 0x00}, bike(0x0001, none, none, none, none, none)},  // bit 0 set: no speed field
            {{0x00, 0x00, 0xE8, 0x03}, bike(0x0000, kmh(10), none, none, none, none)},
            // The example frame: 10 km/h, 90 rpm, 200 W.
            {{0x44, 0x00, 0xE8, 0x03, 0xB4, 0x00, 0xC8, 0x00}, bike(0x0044, kmh(10), 90, none, 200, none)},
            {{0x02, 0x00, 0xE8, 0x03, 0x01}, truncated("average speed", 6, 5)},
            {{0x02, 0x00, 0xE8, 0x03, 0x01, 0x00}, bike(0x0002, kmh(10), none, none, none, none)},
            {{0x05, 0x00, 0xB4}, truncated("cadence", 4, 3)},
            {{0x05, 0x00, 0xB5, 0x00}, bike(0x0005, none, 90.5, none, none, none)},
            {{0x09, 0x00, 0x01}, truncated("average cadence", 4, 3)},
            {{0x11, 0x00, 0x10, 0x27}, truncated("total distance", 5, 4)},
            {{0x11, 0x00, 0x10, 0x27, 0x00}, bike(0x0011, none, none, 10000, none, none)},
            {{0x11, 0x00, 0xFF, 0xFF, 0xFF}, bike(0x0011, none, none, 16777215, none, none)},
            {{0x21, 0x00, 0x00}, truncated("resistance level", 4, 3)},
            {{0x41, 0x00, 0x9C}, truncated("power", 4, 3)},
            {{0x41, 0x00, 0x9C, 0xFF}, bike(0x0041, none, none, none, -100, none)},
            {{0x81, 0x00, 0x01}, truncated("average power", 4, 3)},
            {{0x01, 0x02}, truncated("heart rate", 3, 2)},
            {{0x01, 0x02, 0x8C}, bike(0x0201, none, none, none, none, 140)},
            // Bit 8 (expended energy, 5 bytes) moves the heart rate 5 bytes on.
            {{0x01, 0x03, 0x01, 0x02, 0x03, 0x04, 0x05, 0x8C}, bike(0x0301, none, none, none, none, 140)},
            {{0x01, 0x03, 0x8C, 0x02, 0x03, 0x04, 0x05}, truncated("heart rate", 8, 7)},
            // Bit 8 alone and bits 10-12 are never read or tested.
            {{0x01, 0x01}, bike(0x0101, none, none, none, none, none)},
            {{0x01, 0x1C}, bike(0x1C01, none, none, none, none, none)},
            // Every field the decoder knows, in packet order.
            {{0xFE, 0x02, 0x60, 0x09, 0x00, 0x00, 0xB4, 0x00, 0x00, 0x00, 0x45, 0x23, 0x01, 0x00, 0x00, 0xFA, 0x00,
              0x00, 0x00, 0x96},
             bike(0x02FE, kmh(24), 90, 0x012345, 250, 150)},
        },
        decode::decode_indoor_bike_data);
}

// Pins the order of the arithmetic as well as the result. One division by 360 is the same in
// mathematics but may round differently in the last bit.
TEST(DecodeIndoorBikeData, SpeedIsDividedBy100ThenBy3Point6) {
    const Bytes packet{0x00, 0x00, 0x01, 0x00};
    const auto result = decode::decode_indoor_bike_data(packet);
    ASSERT_TRUE(result.ok());
    // Compares exactly, with no tolerance, so the expected value has to repeat the two divisions
    // in the decoder's order.
    EXPECT_EQ(*result.value().speed_mps, 1 / 100.0 / 3.6);
}

// Two kinds of fields that are not kept must stay apart here: some are tested for length, such as
// average speed and average power, and others are only stepped over. A packet may end inside a
// field of the second kind without being rejected, as long as no tested field comes after it.
TEST(DecodeTreadmillData, EachFlagBitAndItsTruncation) {
    using decode::TreadmillData;
    // The order here is heart rate, then power, the reverse of the bike helper.
    const auto mill = [](std::uint16_t flags, std::optional<double> speed, std::optional<double> distance,
                         std::optional<double> incline, std::optional<double> hr, std::optional<double> power) {
        return TreadmillData{flags, speed, distance, incline, hr, power};
    };
    const auto none = std::nullopt;
    // Inclination is a signed count of 0.1 percent, so 0x0F is 1.5 and 0xF6 0xFF is -1.0. The
    // needed lengths add up over skipped fields: 2 flag bytes, 11 skipped and 1 heart rate give
    // 14, and 2 + 5 + 4 give 11 for the power output. In the last row, 34 bytes long, the heart
    // rate sits at offset 24 and the power in the final two bytes, 0x012C = 300.
    expect_table<TreadmillData>(
        {
            {{}, truncated("flags", 2, 0)},
            {{0x01}, truncated("flags", 2, 1)},
            {{0x01, 0x00}, mill(0x0001, none, none, none, none, none)},
            {{0x00, 0x00, 0x10}, truncated("speed", 4, 3)},
            {{0x00, 0x00, 0x20, 0x03}, mill(0x0000, kmh(8), none, none, none, none)},
            {{0x03, 0x00, 0x01}, truncated("average speed", 4, 3)},
            {{0x05, 0x00, 0x88, 0x13}, truncated("total distance", 5, 4)},
            {{0x05, 0x00, 0x88, 0x13, 0x00}, mill(0x0005, none, 5000, none, none, none)},
            {{0x09, 0x00, 0x0F}, truncated("inclination", 4, 3)},
            // The ramp angle after the inclination is not length-tested.
            {{0x09, 0x00, 0x0F, 0x00}, mill(0x0009, none, none, 1.5, none, none)},
            {{0x09, 0x00, 0xF6, 0xFF, 0x00, 0x00}, mill(0x0009, none, none, -1.0, none, none)},
            // ... but a later read field starts after it.
            {{0x09, 0x01, 0x0F, 0x00}, truncated("heart rate", 7, 4)},
            {{0x09, 0x01, 0x0F, 0x00, 0x00, 0x00, 0x8C}, mill(0x0109, none, none, 1.5, 140, none)},
            // Bits 4-7 (4 + 1 + 1 + 5 bytes) are skipped untested; the heart rate after them is tested.
            {{0xF1, 0x00}, mill(0x00F1, none, none, none, none, none)},
            {{0xF1, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, truncated("heart rate", 14, 13)},
            {{0xF1, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x8C}, mill(0x01F1, none, none, none, 140, none)},
            {{0x01, 0x01}, truncated("heart rate", 3, 2)},
            {{0x01, 0x01, 0x8C}, mill(0x0101, none, none, none, 140, none)},
            // Power output: force on belt and power, all 4 bytes tested; power is the second pair.
            {{0x01, 0x10, 0x00, 0x00}, truncated("power output", 6, 4)},
            {{0x01, 0x10, 0x11, 0x22, 0xC8}, truncated("power output", 6, 5)},
            {{0x01, 0x10, 0x11, 0x22, 0xC8, 0x00}, mill(0x1001, none, none, none, none, 200)},
            {{0x01, 0x10, 0x11, 0x22, 0x38, 0xFF}, mill(0x1001, none, none, none, none, -200)},
            // Bits 9-11 (1 + 2 + 2 bytes) are skipped untested before the power output.
            {{0x01, 0x0E}, mill(0x0E01, none, none, none, none, none)},
            {{0x01, 0x1E, 1, 2, 3, 4, 5, 0x00, 0x00, 0xC8}, truncated("power output", 11, 10)},
            {{0x01, 0x1E, 1, 2, 3, 4, 5, 0x00, 0x00, 0xC8, 0x00}, mill(0x1E01, none, none, none, none, 200)},
            {{0x01, 0x20, 0x00}, truncated("average power", 4, 3)},
            {{0x01, 0x40, 0x00}, truncated("resistance level", 4, 3)},
            {{0x01, 0x60, 0x00, 0x00, 0x00, 0x00}, mill(0x6001, none, none, none, none, none)},
            // Every field the decoder knows, in packet order.
            {{0xFE, 0x1F, 0x20, 0x03, 0x00, 0x00, 0xA0, 0x86, 0x01, 0x19, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
              0, 0, 0, 0x96, 0, 0, 0, 0, 0, 0x10, 0x00, 0x2C, 0x01},
             mill(0x1FFE, kmh(8), 100000, 2.5, 150, 300)},
        },
        decode::decode_treadmill_data);
}

// Two digits per byte with the leading zero kept and no space at the end. Empty input gives an
// empty string, which is why a rejected empty packet shows up as `[]` in the warnings.
TEST(DecodeHex, UpperCaseBytesSeparatedBySpaces) {
    EXPECT_EQ(decode::hex(Bytes{0x0A, 0x1B, 0xFF}), "0A 1B FF");
    EXPECT_EQ(decode::hex(Bytes{0x00, 0xAB}), "00 AB");
    EXPECT_EQ(decode::hex(Bytes{}), "");
}
