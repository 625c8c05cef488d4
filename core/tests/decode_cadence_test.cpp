// CSC Measurement: the crank cadence derived from successive crank events of one sensor.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "decode/measurements.hpp"

using Bytes = std::vector<std::uint8_t>;
using decode::CrankHistory;

namespace {

// flags 0x02 with crank revolutions and the last crank event time (1/1024 s).
Bytes crank(std::uint16_t revolutions, std::uint16_t event_time) {
    // Both counters go out low byte first: an event time of 1024 (0x0400) becomes 00 04.
    return {0x02, static_cast<std::uint8_t>(revolutions & 0xFF), static_cast<std::uint8_t>(revolutions >> 8),
            static_cast<std::uint8_t>(event_time & 0xFF), static_cast<std::uint8_t>(event_time >> 8)};
}

// Decodes one packet and lets it update the history, so the order of calls matters. A failed
// decode is recorded without ending the test and returns nullopt, the same value as a good packet
// without crank data; the recorded failure is what tells them apart.
std::optional<double> cadence(const Bytes& packet, CrankHistory& history) {
    const auto result = decode::decode_cycling_cadence(packet, history);
    EXPECT_TRUE(result.ok()) << result.error().message();
    return result.ok() ? result.value().cadence_rpm : std::nullopt;
}

}  // namespace

// The count in the error is the packet length needed up to the end of the field, not the number of
// bytes still lacking. With flags 0x03 that is 1 byte of flags, 6 of wheel data and 2 of
// revolutions, so 9 against the 7 present.
TEST(DecodeCyclingCadence, LayoutAndTruncation) {
    struct Case {
        Bytes packet;
        std::optional<std::string> error;
        bool has_cadence;
    };
    const Case cases[] = {
        {{}, "flags needs 1 bytes but the packet has 0", false},
        {{0x00}, std::nullopt, false},
        {{0x01}, std::nullopt, false},                   // wheel data skipped without a test
        {{0x01, 0x10, 0x00, 0x00, 0x00}, std::nullopt, false},
        {{0x02}, "crank revolutions needs 3 bytes but the packet has 1", false},
        {{0x02, 0x10}, "crank revolutions needs 3 bytes but the packet has 2", false},
        {{0x02, 0x10, 0x00}, std::nullopt, true},        // no event time: present, but no rate
        {{0x03, 1, 2, 3, 4, 5, 6}, "crank revolutions needs 9 bytes but the packet has 7", false},
        {{0x03, 1, 2, 3, 4, 5, 6, 0x10, 0x00, 0x00, 0x04}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // A fresh history for each row makes any crank data a first event, whatever the rows
        // before it held.
        CrankHistory history;
        const auto result = decode::decode_cycling_cadence(c.packet, history);
        if (c.error) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message(), *c.error);
        } else {
            ASSERT_TRUE(result.ok()) << result.error().message();
            // The empty packet is a row with an error, so it never gets here and the first byte
            // exists.
            EXPECT_EQ(result.value().flags, c.packet[0]);
            EXPECT_EQ(result.value().cadence_rpm.has_value(), c.has_cadence);
            if (c.has_cadence) {
                EXPECT_EQ(*result.value().cadence_rpm, 0.0);  // a first event has no rate
            }
        }
    }
}

// The rate is turns * 60 * 1024 / ticks, with both differences taken modulo 65536. When both
// counters wrap, 0xFFFF to 0x0001 is 2 turns and 0xFC00 to 0x0400 is 2048 ticks, or 2 s, which
// gives 60. Ten turns in 10 ticks would be 61440 rpm and is reported as 0. A repeated event has 0
// ticks and must give 0 too, not a division by zero.
TEST(DecodeCyclingCadence, RateFromTwoSuccessiveEvents) {
    struct Case {
        const char* what;
        std::uint16_t revs0, time0, revs1, time1;
        double rpm;
    };
    const Case cases[] = {
        {"one turn in one second", 10, 1024, 11, 2048, 60},
        {"three turns in two seconds", 10, 1024, 13, 3072, 90},
        {"both counters wrap", 0xFFFF, 0xFC00, 0x0001, 0x0400, 60},
        {"event time wraps alone", 500, 0xFF00, 501, 0x0100, 120},
        {"the same event repeated", 10, 1024, 10, 1024, 0},
        {"time moved but no new turn", 10, 1024, 10, 2048, 0},
        {"an implausible rate is no rate", 10, 1024, 20, 1034, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CrankHistory history;
        // Called only to seed the history; its own rate is 0 and is ignored.
        cadence(crank(c.revs0, c.time0), history);
        EXPECT_EQ(cadence(crank(c.revs1, c.time1), history), c.rpm);
    }
}

// The crank fields start after six wheel bytes: 10 turns at 1024, then 11 at 2048. The wheel bytes
// are equal in both packets, so a decoder that read them as crank data would see a repeated event
// and give 0 instead of 60.
TEST(DecodeCyclingCadence, WheelDataBeforeCrankData) {
    CrankHistory history;
    const Bytes first{0x03, 0xAA, 0xBB, 0xCC, 0xDD, 0x12, 0x34, 0x0A, 0x00, 0x00, 0x04};
    const Bytes second{0x03, 0xAA, 0xBB, 0xCC, 0xDD, 0x12, 0x34, 0x0B, 0x00, 0x00, 0x08};
    cadence(first, history);
    EXPECT_EQ(cadence(second, history), 60.0);
}

// The two sensors' packets are interleaved on purpose: left makes 1 turn and right makes 2 in 1024
// ticks. With one shared history each rate would be taken against the other sensor's counters.
TEST(DecodeCyclingCadence, HistoryIsPerSensorAndSkipsPacketsWithoutTime) {
    CrankHistory left, right;
    cadence(crank(100, 1024), left);
    cadence(crank(7000, 5000), right);
    EXPECT_EQ(cadence(crank(101, 2048), left), 60.0);
    EXPECT_EQ(cadence(crank(7002, 6024), right), 120.0);

    // A packet that ends after the revolutions leaves the history as it was.
    EXPECT_EQ(cadence(Bytes{0x02, 0x70, 0x00}, left), 0.0);
    // Measured from 101 turns at 2048, the last complete event: 2 turns in 2048 ticks. Had the 112
    // turns (0x70) of the packet before been stored, the difference would be wrong.
    EXPECT_EQ(cadence(crank(103, 4096), left), 60.0);

    // A rejected packet changes nothing either.
    EXPECT_FALSE(decode::decode_cycling_cadence(Bytes{0x02, 0x70}, left).ok());
    EXPECT_EQ(cadence(crank(104, 5120), left), 60.0);

    // Without crank data the cadence is absent and the history untouched.
    EXPECT_EQ(cadence(Bytes{0x01, 1, 2, 3, 4, 5, 6}, left), std::nullopt);
    // Still one turn and 1024 ticks after the event of 104 turns at 5120, so the wheel-only packet
    // left no trace.
    EXPECT_EQ(cadence(crank(105, 6144), left), 60.0);
}
