// Zwift Ride button messages and the decisions taken from them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decode/hex.hpp"
#include "zwift/ride_controls.hpp"

using Bytes = std::vector<std::uint8_t>;
using zwift::RideControls;

namespace {

// Writes seven bits a byte, lowest first, with the high bit set on each byte but the last. The
// cast keeps the low 8 bits: 300 gives 0xAC, then 300 >> 7 = 2 gives 0x02. Zero still takes one
// byte.
void append_varint(Bytes& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

TEST(ZwiftRide, HandshakeIsRideOn) {
    const auto handshake = zwift::zwift_ride_handshake();
    EXPECT_EQ(Bytes(handshake.begin(), handshake.end()), (Bytes{0x52, 0x69, 0x64, 0x65, 0x4F, 0x6E}));
}

// After the type byte 0x23 come protobuf fields, each led by a key of field number * 8 + wire
// type: 0x08 is field 1 as a varint, 0x1A field 3 as bytes. In the button map a cleared bit means
// pressed: FE FF 03 is 0xFFFE, so bit 0x0001 is held. Paddle values are zigzag coded: C7 01 is
// 199, which stands for -100, and 3C is 60, which stands for 30.
TEST(ZwiftRide, DecodeButtonStateMessages) {
    struct Case {
        const char* what;
        Bytes message;
        // No value means the message was refused; a readable message with nothing pressed gives
        // all zeros instead, as the type byte alone does.
        std::optional<RideControls> expected;
    };
    // Order decides between entries for one side. In the nested case the outer entry holds 2, so
    // 1, and the inner one 3, so -2; the inner counts as first and wins. In the 32-bit case the
    // varint is 2^32 + 2, cut to 2, so the paddle is 1.
    const Case cases[] = {
        {"left arrow held", {0x23, 0x08, 0xFE, 0xFF, 0x03}, RideControls{0x0001, 0, 0}},
        {"left paddle -100",
         {0x23, 0x08, 0xFF, 0xFF, 0x03, 0x1A, 0x05, 0x08, 0x00, 0x10, 0xC7, 0x01},
         RideControls{0, -100, 0}},
        {"right paddle 30", {0x23, 0x1A, 0x04, 0x08, 0x01, 0x10, 0x3C}, RideControls{0, 0, 30}},
        {"type byte alone", {0x23}, RideControls{0, 0, 0}},
        {"another message type", {0x19, 0x08, 0x00}, std::nullopt},
        {"empty message", {}, std::nullopt},
        {"key without its value", {0x23, 0x08}, std::nullopt},
        {"wire type 3", {0x23, 0x0B}, std::nullopt},
        {"wire type 4", {0x23, 0x0C}, std::nullopt},
        {"wire type 6", {0x23, 0x0E}, std::nullopt},
        {"wire type 7", {0x23, 0x0F}, std::nullopt},
        {"length past the end", {0x23, 0x1A, 0x05, 0x08, 0x00}, std::nullopt},
        {"huge length", {0x23, 0x1A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, std::nullopt},
        {"later button map replaces earlier",
         {0x23, 0x08, 0xFE, 0xFF, 0x03, 0x08, 0xFB, 0xFF, 0x03},
         RideControls{0x0004, 0, 0}},
        {"only the low 16 bits", {0x23, 0x08, 0xFE, 0xFF, 0xFF, 0x0F}, RideControls{0x0001, 0, 0}},
        {"fixed 64 and fixed 32 skipped",
         {0x23, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 0x15, 1, 2, 3, 4, 0x08, 0xBF, 0xFF, 0x03},
         RideControls{0x0040, 0, 0}},
        {"fixed 64 cut short", {0x23, 0x09, 1, 2, 3}, std::nullopt},
        {"fixed 32 cut short", {0x23, 0x0D, 1, 2, 3}, std::nullopt},
        {"ten-byte varint, bits beyond 64 dropped",
         {0x23, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
         RideControls{0, 0, 0}},
        {"varint longer than ten bytes",
         {0x23, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x01},
         std::nullopt},
        {"field 1 as bytes is scanned, not a button map", {0x23, 0x0A, 0x00}, RideControls{0, 0, 0}},
        {"nested entry comes before its container",
         {0x23, 0x1A, 0x0A, 0x08, 0x00, 0x10, 0x02, 0x12, 0x04, 0x08, 0x00, 0x10, 0x03},
         RideControls{0, -2, 0}},
        {"fault inside a nested message", {0x23, 0x1A, 0x04, 0x12, 0x02, 0x08, 0x00, 0x12, 0x01, 0x08}, std::nullopt},
        {"fault in a paddle field", {0x23, 0x1A, 0x01, 0x08}, std::nullopt},
        {"first entry of a side wins, value 0 when missing",
         {0x23, 0x1A, 0x02, 0x08, 0x01, 0x1A, 0x04, 0x08, 0x01, 0x10, 0x3C},
         RideControls{0, 0, 0}},
        {"other locations are not paddles", {0x23, 0x1A, 0x04, 0x08, 0x02, 0x10, 0x3C}, RideControls{0, 0, 0}},
        {"entry without a location adds nothing", {0x23, 0x1A, 0x02, 0x10, 0x3C}, RideControls{0, 0, 0}},
        {"INT32_MIN paddle",
         {0x23, 0x1A, 0x08, 0x08, 0x00, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},
         RideControls{0, INT32_MIN, 0}},
        {"paddle varint taken as 32 bits",
         {0x23, 0x1A, 0x08, 0x08, 0x00, 0x10, 0x82, 0x80, 0x80, 0x80, 0x10},
         RideControls{0, 1, 0}},
    };
    for (const auto& c : cases) {
        // Attaches the case's name and its bytes in hex to a failure, as the compared values alone
        // would not tell which message was decoded.
        SCOPED_TRACE(std::string(c.what) + " [" + decode::hex(c.message) + "]");
        EXPECT_EQ(zwift::decode_zwift_ride(c.message), c.expected);
    }
}

// A decoder that called itself for each level could run out of stack at this depth. The expected
// left paddle of 1 also shows that the innermost entry is reached and its zigzag value 2 decoded.
TEST(ZwiftRide, DeepNestingNeitherOverflowsNorLosesOrder) {
    // 100000 messages, each holding the next as its field 2; the innermost holds location 0, value 1.
    const Bytes innermost{0x08, 0x00, 0x10, 0x02};
    constexpr int depth = 100000;
    // Lengths are worked out from the inside because each level's size includes its length prefix,
    // and that prefix grows with what it measures.
    std::vector<std::size_t> lengths{innermost.size()};  // lengths[k]: the message k levels out from the inside
    for (int k = 0; k < depth; ++k) {
        Bytes prefix;
        append_varint(prefix, lengths.back());
        // The 1 is the key byte 0x12. The first step gives 1 + 1 + 4 = 6; once the inside reaches
        // 128 bytes its prefix takes two.
        lengths.push_back(1 + prefix.size() + lengths.back());
    }
    Bytes message{0x23, 0x1A};
    append_varint(message, lengths.back());
    // The bytes are written from the outside in, so the lengths are used in reverse. Level k
    // announces the size of what it holds, lengths[k - 1]; the last pass writes 4, directly before
    // the innermost bytes.
    for (int k = depth; k > 0; --k) {
        message.push_back(0x12);
        append_varint(message, lengths[k - 1]);
    }
    message.insert(message.end(), innermost.begin(), innermost.end());
    EXPECT_EQ(zwift::decode_zwift_ride(message), (RideControls{0, 1, 0}));
}

// Only bits that are newly set count, so a held button does not shift again. With true, 0x1000 and
// 0x2000 both give 1 while 0x0100 and 0x0200 give -1; with false the lower bit of each pair gives
// 1 and the higher -1. Opposite presses cancel, and two in the same direction still give 1: 0x3000
// yields 1 with true and 0 with false.
TEST(ZwiftRide, Shift) {
    struct Case {
        std::uint32_t previous, pressed;
        int both, alone;
    };
    const Case cases[] = {
        {0, 0x1000, 1, 1},   {0, 0x2000, 1, -1},  {0, 0x0100, -1, 1},     {0, 0x0200, -1, -1},
        {0, 0x1200, 0, 0},   {0, 0x3000, 1, 0},   {0x1000, 0x1000, 0, 0}, {0x1000, 0x3000, 1, -1},
        {0, 0x0045, 0, 0},   {0xFFFF, 0x1000, 0, 0}, {0x0100, 0x1100, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zwift::zwift_ride_shift(c.previous, c.pressed, true), c.both) << std::hex << c.previous << " " << c.pressed;
        EXPECT_EQ(zwift::zwift_ride_shift(c.previous, c.pressed, false), c.alone) << std::hex << c.previous << " " << c.pressed;
    }
}

// A paddle counts from a magnitude of 25, whatever its sign, and left and right input cancel even
// when one is a button and the other a paddle. INT32_MIN is tried because its magnitude does not
// fit in 32 signed bits, so a plain negation would overflow.
TEST(ZwiftRide, Steer) {
    struct Case {
        RideControls controls;
        int expected;
    };
    const Case cases[] = {
        {{0x0001, 0, 0}, -1},
        {{0x0004, 0, 0}, 1},
        {{0x0005, 0, 0}, 0},
        {{0x0001, 0, 30}, 0},
        {{0, -24, 0}, 0},
        {{0, -25, 0}, -1},
        {{0, 25, 0}, -1},  // either direction of the left paddle steers left
        {{0, 0, -25}, 1},
        {{0, 0, 24}, 0},
        {{0, INT32_MIN, 0}, -1},
        {{0, 0, INT32_MIN}, 1},
        {{0x3300, 0, 0}, 0},  // the shifters never steer
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zwift::zwift_ride_steer(c.controls), c.expected)
            << c.controls.pressed << " " << c.controls.left_paddle << " " << c.controls.right_paddle;
    }
}

// The arguments are the previous and the current buttons. The result is true only when bit 0x0040
// goes from clear to set: holding or releasing it gives false, and other bits held with it make no
// difference.
TEST(ZwiftRide, AutopilotCountsYOncePerPress) {
    EXPECT_FALSE(zwift::zwift_ride_autopilot_pressed(0x0040, 0x0040));
    EXPECT_TRUE(zwift::zwift_ride_autopilot_pressed(0, 0x0041));
    EXPECT_FALSE(zwift::zwift_ride_autopilot_pressed(0, 0x0001));
    EXPECT_FALSE(zwift::zwift_ride_autopilot_pressed(0x0040, 0));
}
