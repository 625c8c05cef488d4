/*
 * Checks that Bluetooth UUIDs and device ids written in different ways come out as one upper-case
 * text, so that equal ids compare equal, and that text which is no device id is refused.
 */
#include <gtest/gtest.h>

#include "Bluetooth/BleTypes.hpp"

TEST(BleUuid, ShortAndFullFormsMeetInOneCanonicalText) {
    struct Case {
        const char* input;
        const char* text;
        std::optional<std::uint16_t> code;
    };
    // A code exists only when the rest is the Bluetooth base UUID: 0000180d-… shortens to 180D,
    // while 1234FC82-… has non-zero leading digits and stays long. 0000ZZZZ-… is not hexadecimal,
    // so it keeps its text but has no code.
    const Case cases[] = {
        {"180d", "180D", 0x180D},
        {" 180D ", "180D", 0x180D},
        {"0000180d-0000-1000-8000-00805f9b34fb", "180D", 0x180D},
        {"{0000FC82-0000-1000-8000-00805F9B34FB}", "FC82", 0xFC82},
        {"00000001-19ca-4651-86e5-fa29dcdd09d1", "00000001-19CA-4651-86E5-FA29DCDD09D1", std::nullopt},
        {"1234FC82-0000-1000-8000-00805F9B34FB", "1234FC82-0000-1000-8000-00805F9B34FB", std::nullopt},
        {"0000ZZZZ-0000-1000-8000-00805F9B34FB", "0000ZZZZ-0000-1000-8000-00805F9B34FB", std::nullopt},
    };
    for (const Case& c : cases) {
        const BleUuid uuid = BleUuid::fromText(QString::fromLatin1(c.input));
        EXPECT_EQ(uuid.text(), QString::fromLatin1(c.text)) << c.input;
        EXPECT_EQ(uuid.shortCode(), c.code) << c.input;
    }
    EXPECT_EQ(BleUuid::fromShort(0x2a37), BleUuid::fromText(u"2A37"));
    EXPECT_EQ(BleUuid::fromShort(0x180A).fullText(), QStringLiteral("0000180A-0000-1000-8000-00805F9B34FB"));
}

TEST(BleUuid, DeviceIdsAreUpperCaseUuidsOrNothing) {
    EXPECT_EQ(canonicalDeviceId(u"5e1a0001-0000-4000-8000-00000000a001"),
              QStringLiteral("5E1A0001-0000-4000-8000-00000000A001"));
    EXPECT_EQ(canonicalDeviceId(u"{5E1A0001-0000-4000-8000-00000000A001}"),
              QStringLiteral("5E1A0001-0000-4000-8000-00000000A001"));
    // Free text, empty text and a UUID lacking its last group give no value, not a partial id.
    EXPECT_FALSE(canonicalDeviceId(u"not-a-uuid"));
    EXPECT_FALSE(canonicalDeviceId(u""));
    EXPECT_FALSE(canonicalDeviceId(u"5E1A0001-0000-4000-8000"));
}
