// Fitness Machine Control Point requests and answers, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "decode/control_point.hpp"
#include "decode/hex.hpp"
#include "support/log_capture.hpp"

using Bytes = std::vector<std::uint8_t>;
using decode::ControlResult;
using ResultKind = decode::ControlResult::Kind;

namespace {

// The encoders return arrays whose size differs by request; copying them into a vector gives one
// type to compare and print.
template <std::size_t N>
Bytes bytes(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

}  // namespace

TEST(ControlPointEncode, FixedRequests) {
    EXPECT_EQ(bytes(decode::encode_request_control()), (Bytes{0x00}));
    EXPECT_EQ(bytes(decode::encode_stop()), (Bytes{0x08, 0x01}));
}

// The watts follow the op code as a signed 16-bit number, low byte first: 1000 is 0x03E8 and goes
// out as E8 03. Values outside the range stop at its ends. Plain truncation would turn 40000 into
// -25536, a negative target.
TEST(ControlPointEncode, TargetPowerClampsToSigned16Bits) {
    struct Case {
        std::int32_t watts;
        Bytes expected;
    };
    const Case cases[] = {
        {250, {0x05, 0xFA, 0x00}},
        {0, {0x05, 0x00, 0x00}},
        {-1, {0x05, 0xFF, 0xFF}},
        {1000, {0x05, 0xE8, 0x03}},
        {32767, {0x05, 0xFF, 0x7F}},
        {32768, {0x05, 0xFF, 0x7F}},
        {40000, {0x05, 0xFF, 0x7F}},
        {-40000, {0x05, 0x00, 0x80}},
        {std::numeric_limits<std::int32_t>::min(), {0x05, 0x00, 0x80}},
        {std::numeric_limits<std::int32_t>::max(), {0x05, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes(decode::encode_set_target_power(c.watts)), c.expected) << c.watts;
}

TEST(ControlPointEncode, SimulationGradeRoundsHalfAwayAndSaturates) {
    struct Case {
        double grade;
        std::uint8_t low, high;
    };
    const Case cases[] = {
        {5.0, 0xF4, 0x01},
        {-2.5, 0x06, 0xFF},
        {0.0, 0x00, 0x00},
        {0.125, 0x0D, 0x00},   // 12.5 becomes 13
        {-0.005, 0xFF, 0xFF},  // -0.5 becomes -1
        {0.004, 0x00, 0x00},
        {400.0, 0xFF, 0x7F},
        {-400.0, 0x00, 0x80},
        {std::nan(""), 0x00, 0x00},
        {std::numeric_limits<double>::infinity(), 0xFF, 0x7F},
        {-std::numeric_limits<double>::infinity(), 0x00, 0x80},
    };
    for (const auto& c : cases) {
        // Just the two grade bytes vary; the op code, the two zeros before them and the two bytes
        // after them are the same for every grade.
        EXPECT_EQ(bytes(decode::encode_set_simulation(c.grade)), (Bytes{0x11, 0x00, 0x00, c.low, c.high, 0x28, 0x33}))
            << c.grade;
    }
}

// An answer is 0x80, the op code of the request, then the result code. Codes 1 to 5 have names and
// other codes keep their number. A packet that is too short or starts with another byte gives
// unexpected(0), which cannot be told from a real code of 0 by this result alone.
TEST(ControlPointResponse, ResultCodes) {
    struct Case {
        Bytes indication;
        ControlResult expected;
    };
    const Case cases[] = {
        {{0x80, 0x05, 0x01}, ControlResult::of(ResultKind::Success)},
        {{0x80, 0x00, 0x02}, ControlResult::of(ResultKind::NotSupported)},
        {{0x80, 0x11, 0x03}, ControlResult::of(ResultKind::InvalidParameter)},
        {{0x80, 0x05, 0x04}, ControlResult::of(ResultKind::OperationFailed)},
        {{0x80, 0x00, 0x05}, ControlResult::of(ResultKind::ControlNotPermitted)},
        {{0x80, 0x05, 0x06}, ControlResult::unexpected(6)},
        {{0x80, 0x05, 0x00}, ControlResult::unexpected(0)},
        {{0x80, 0x05, 0xFF}, ControlResult::unexpected(0xFF)},
        {{0x80, 0x05, 0x01, 0x99}, ControlResult::of(ResultKind::Success)},  // parameters after the code ignored
        {{0x80, 0x05}, ControlResult::unexpected(0)},
        {{0x05, 0x00, 0x01}, ControlResult::unexpected(0)},
        {{}, ControlResult::unexpected(0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode::decode_control_response(c.indication), c.expected) << decode::hex(c.indication);
    }
}

// The request op is filled in only for a complete answer: 80 05 does contain an op code, yet
// without a result code it yields nullopt. A caller can thus avoid matching a malformed packet to
// a pending request. An unknown result code, as in 80 11 07, still names its request.
TEST(ControlPointResponse, TheAnswerNamesTheRequestItAnswers) {
    struct Case {
        Bytes indication;
        std::optional<std::uint8_t> request_op;
        ControlResult result;
    };
    const Case cases[] = {
        {{0x80, 0x05, 0x01}, 0x05, ControlResult::of(ResultKind::Success)},
        {{0x80, 0x00, 0x05}, 0x00, ControlResult::of(ResultKind::ControlNotPermitted)},
        {{0x80, 0x11, 0x07}, 0x11, ControlResult::unexpected(7)},
        {{0x80, 0x08, 0x01, 0x01}, 0x08, ControlResult::of(ResultKind::Success)},
        {{0x80, 0x05}, std::nullopt, ControlResult::unexpected(0)},
        {{0x05, 0x00, 0x01}, std::nullopt, ControlResult::unexpected(0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode::decode_control_answer(c.indication), (decode::ControlResponse{c.request_op, c.result}))
            << decode::hex(c.indication);
    }
}

TEST(ControlPointResponse, DebugTexts) {
    EXPECT_EQ(ControlResult::of(ResultKind::Success).debug_text(), "Success");
    EXPECT_EQ(ControlResult::of(ResultKind::NotSupported).debug_text(), "NotSupported");
    EXPECT_EQ(ControlResult::of(ResultKind::InvalidParameter).debug_text(), "InvalidParameter");
    EXPECT_EQ(ControlResult::of(ResultKind::OperationFailed).debug_text(), "OperationFailed");
    EXPECT_EQ(ControlResult::of(ResultKind::ControlNotPermitted).debug_text(), "ControlNotPermitted");
    // The one text that carries data: the code is printed in decimal, so that unknown results can
    // be told apart in a log.
    EXPECT_EQ(ControlResult::unexpected(7).debug_text(), "Unexpected { code: 7 }");
}

TEST(ControlPointResponse, LoggedAtDebugOnly) {
    // With the threshold at Info, the debug record must not reach the sink at all.
    testing_support::LogCapture capture(logging::LogLevel::Info);
    decode::decode_control_response(Bytes{0x80, 0x05, 0x01});
    EXPECT_TRUE(capture.records().empty());

    // The same sink is installed again with a lower threshold, so its records add up. The count of
    // 2 below holds only because the first call left none.
    logging::set_log_sink(capture.sink(), logging::LogLevel::Debug);
    decode::decode_control_response(Bytes{0x80, 0x05, 0x01});
    decode::decode_control_response(Bytes{0x05});
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, logging::LogLevel::Debug);
    EXPECT_EQ(records[0].target, "decode");
    EXPECT_EQ(records[0].message, "Control point response [80 05 01]: Success");
    // A malformed packet is logged as well, with its raw bytes as two-digit hex.
    EXPECT_EQ(records[1].message, "Control point response [05]: Unexpected { code: 0 }");
}
