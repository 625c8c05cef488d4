// Fitness Machine Status packets: the events, their parameters, and what is rejected.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decode/hex.hpp"
#include "decode/machine_status.hpp"
#include "support/log_capture.hpp"

using Bytes = std::vector<std::uint8_t>;
using decode::MachineStatus;
using StatusKind = decode::MachineStatus::Kind;

// The last value is the target power and is set only for op code 0x08, where the two bytes after
// it are a signed number, low byte first: 96 00 is 150 and FF FF is -1. The op code is kept in
// each result, which is what identifies an event of kind Other; the parameter bytes of such an
// event, like 10 27 after 0x05, are not decoded.
TEST(MachineStatus, EventsAndTheirParameters) {
    struct Case {
        Bytes packet;
        MachineStatus expected;
    };
    const Case cases[] = {
        {{0xFF}, {StatusKind::ControlPermissionLost, 0xFF, std::nullopt}},
        {{0xFF, 0x00}, {StatusKind::ControlPermissionLost, 0xFF, std::nullopt}},  // trailing bytes ignored
        {{0x01}, {StatusKind::Reset, 0x01, std::nullopt}},
        {{0x02, 0x01}, {StatusKind::StoppedOrPaused, 0x02, std::nullopt}},
        {{0x03}, {StatusKind::StoppedBySafetyKey, 0x03, std::nullopt}},
        {{0x04}, {StatusKind::StartedOrResumed, 0x04, std::nullopt}},
        {{0x08, 0x96, 0x00}, {StatusKind::TargetPowerChanged, 0x08, 150}},
        {{0x08, 0xFF, 0xFF}, {StatusKind::TargetPowerChanged, 0x08, -1}},
        {{0x12, 0x00, 0x00, 0xF4, 0x01, 0x28, 0x33}, {StatusKind::SimulationChanged, 0x12, std::nullopt}},
        {{0x05, 0x10, 0x27}, {StatusKind::Other, 0x05, std::nullopt}},
        {{0x80}, {StatusKind::Other, 0x80, std::nullopt}},
    };
    for (const auto& c : cases) {
        const auto decoded = decode::decode_machine_status(c.packet);
        ASSERT_TRUE(decoded.ok()) << decode::hex(c.packet);
        EXPECT_EQ(decoded.value(), c.expected) << decode::hex(c.packet);
    }
}

// The lengths in the error count the whole packet: target power needs 3 bytes, op code included,
// and 08 96 has 2. The capture at Info lets warnings through.
TEST(MachineStatus, ShortPacketsAreRejectedWithAWarning) {
    testing_support::LogCapture capture(logging::LogLevel::Info);
    const auto empty = decode::decode_machine_status(Bytes{});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), decode::DecodeError::truncated("op code", 1, 0));
    const auto noWatts = decode::decode_machine_status(Bytes{0x08, 0x96});
    ASSERT_FALSE(noWatts.ok());
    EXPECT_EQ(noWatts.error(), decode::DecodeError::truncated("target power", 3, 2));
    // Fatal, since the next line reads the first record, the one logged for the empty packet.
    ASSERT_FALSE(capture.records().empty());
    EXPECT_EQ(capture.records()[0].level, logging::LogLevel::Warn);
}
