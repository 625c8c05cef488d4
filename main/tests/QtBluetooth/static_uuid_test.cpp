#include <gtest/gtest.h>

#include "Bluetooth/BleTypes.hpp"
#include "Bluetooth/QtBleMapping.hpp"

namespace {
// Identifiers made while the program starts, before or after the library's own constants are set up: the
// test program's objects are initialised before the library's.
const BleUuid kEarlyZwift = BleUuid::fromText(u"00000001-19CA-4651-86E5-FA29DCDD09D1");
const std::optional<DeviceId> kEarlyId = qtble::deviceIdForAddress(QBluetoothAddress(QStringLiteral("AA:BB:CC:DD:EE:01")));
}  // namespace

TEST(StaticIdentifiers, ConstantsMadeAtStartUpAreWhole) {
    EXPECT_EQ(kEarlyZwift.text(), QStringLiteral("00000001-19CA-4651-86E5-FA29DCDD09D1"));
    EXPECT_FALSE(kEarlyZwift.shortCode());
    EXPECT_EQ(kEarlyId, QStringLiteral("CCDDEE01-0000-0000-0000-AABBCCDDEE01"));
}
