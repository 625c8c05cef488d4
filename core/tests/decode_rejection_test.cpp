// The throttled warning of a rejected measurement packet.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "decode/measurements.hpp"
#include "support/log_capture.hpp"

using Bytes = std::vector<std::uint8_t>;
using logging::LogLevel;
using testing_support::LogCapture;

// 0x17 has bit 0 set, so the rate is two bytes wide and the packet would need 3. With an even
// flags byte the same length would have been enough.
TEST(DecodeRejection, WarningNamesPacketBytesAndFault) {
    LogCapture capture;
    EXPECT_FALSE(decode::decode_heart_rate(Bytes{0x17, 0x48}).ok());
    const auto records = capture.records();
    // An ASSERT, because the lines below index into `records`.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::Warn);
    EXPECT_EQ(records[0].target, "decode");
    EXPECT_EQ(records[0].message, "Rejected heart rate packet [17 48]: heart rate needs 3 bytes but the packet has 2");
}

// All six rejections fall within one throttle window, so a key shared by two decoders would
// swallow the second one's warning and shorten the list.
TEST(DecodeRejection, EachDecoderHasItsOwnNameAndThrottleKey) {
    LogCapture capture;
    decode::CrankHistory history;
    const Bytes empty;
    // The decoders are wrapped in lambdas of one type because the cadence decoder also takes a
    // history, which the others don't have. The order here is the order of the expected messages.
    const std::vector<std::function<bool()>> decoders = {
        [&] { return decode::decode_heart_rate(empty).ok(); },
        [&] { return decode::decode_cycling_power(empty).ok(); },
        [&] { return decode::decode_cycling_cadence(empty, history).ok(); },
        [&] { return decode::decode_running_speed_cadence(empty).ok(); },
        [&] { return decode::decode_indoor_bike_data(empty).ok(); },
        [&] { return decode::decode_treadmill_data(empty).ok(); },
    };
    for (const auto& decoder : decoders) EXPECT_FALSE(decoder());
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{
                                      "Rejected heart rate packet []: flags needs 1 bytes but the packet has 0",
                                      "Rejected cycling power packet []: flags needs 2 bytes but the packet has 0",
                                      "Rejected cadence packet []: flags needs 1 bytes but the packet has 0",
                                      "Rejected running speed and cadence packet []: flags needs 1 bytes but the packet has 0",
                                      "Rejected indoor bike data packet []: flags needs 2 bytes but the packet has 0",
                                      "Rejected treadmill data packet []: flags needs 2 bytes but the packet has 0",
                                  }));
    // Within the same 10 s every key is quiet.
    for (const auto& decoder : decoders) decoder();
    // Still the six from the first round: the second one added nothing.
    EXPECT_EQ(capture.records().size(), 6u);
}

// Calls run from 0 to 19 * 0.4 = 7.6 s. The first is logged and the other 19 are only counted.
TEST(DecodeRejection, OneWarningPerTenSecondsWithSuppressedCount) {
    LogCapture capture;
    const Bytes bad{0x01, 0x48};
    for (int i = 0; i < 20; ++i) {
        capture.set_clock(i * 0.4);
        decode::decode_heart_rate(bad);
    }
    EXPECT_EQ(capture.records().size(), 1u);
    // Exactly 10 s after the logged warning is already late enough for the next one, which carries
    // the count of 19 but does not include itself in it.
    capture.set_clock(10.0);
    decode::decode_heart_rate(bad);
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1],
              "Rejected heart rate packet [01 48]: heart rate needs 3 bytes but the packet has 2 (19 similar suppressed)");
}

// Also covers a first crank packet against an empty history and a treadmill packet with nothing
// but flags: having no value to report is no reason to warn.
TEST(DecodeRejection, GoodPacketsLogNothing) {
    LogCapture capture;
    decode::CrankHistory history;
    decode::decode_heart_rate(Bytes{0x00, 0x48});
    decode::decode_cycling_cadence(Bytes{0x02, 0x01, 0x00, 0x00, 0x04}, history);
    decode::decode_treadmill_data(Bytes{0x01, 0x00});
    EXPECT_TRUE(capture.records().empty());
}
