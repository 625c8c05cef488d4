/*
 * Checks the conversions between Qt's Bluetooth types and the application's own, and the small
 * decisions about adapter state and how a link ended. Each function is tested through its
 * arguments and result alone, mostly from tables of inputs, so no test depends on another. UUIDs
 * and addresses are converted there and back, which makes the two directions agree with each
 * other.
 */
#include <gtest/gtest.h>

#include "Bluetooth/QtBleMapping.hpp"

using namespace qtble;

TEST(QtBleMapping, UuidsMeetTheSeamsTextFormsBothWays) {
    struct Case {
        QBluetoothUuid qt;
        const char* text;
    };
    // Text comes out in upper case whatever the input, and in four digits for a 16-bit UUID.
    // Cutting the last row down to its low 16 bits would turn it into the 180D of the first row.
    const Case cases[] = {
        {QBluetoothUuid(quint16(0x180D)), "180D"},
        {QBluetoothUuid(quint16(0xFC82)), "FC82"},
        {QBluetoothUuid(QStringLiteral("00000001-19ca-4651-86e5-fa29dcdd09d1")), "00000001-19CA-4651-86E5-FA29DCDD09D1"},
        // A 32-bit SIG identifier is not a short one.
        {QBluetoothUuid(quint32(0x1234180D)), "1234180D-0000-1000-8000-00805F9B34FB"},
    };
    for (const Case& c : cases) {
        const BleUuid uuid = toBleUuid(c.qt);
        EXPECT_EQ(uuid.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(toQtUuid(uuid), c.qt) << c.text;
    }
}

TEST(QtBleMapping, PropertyBitsFollowTheCoreSpecification) {
    using P = QLowEnergyCharacteristic;
    EXPECT_EQ(propertyBits(P::Read), 0x02);
    EXPECT_EQ(propertyBits(P::WriteNoResponse), 0x04);
    EXPECT_EQ(propertyBits(P::Write), 0x08);
    EXPECT_EQ(propertyBits(P::Notify), 0x10);
    EXPECT_EQ(propertyBits(P::Indicate), 0x20);
    // The flags combine bit by bit: 0x08 for Write and 0x20 for Indicate give 0x28.
    EXPECT_EQ(propertyBits(P::Write | P::Indicate), BleProperty::Write | BleProperty::Indicate);
    EXPECT_EQ(propertyBits(P::Unknown), 0);
    // Broadcast is 0x01, signed write 0x40 and extended properties 0x80, which add up to 0xC1.
    // They must pass through even though they are not among the operations tested singly above.
    EXPECT_EQ(propertyBits(P::Broadcasting | P::WriteSigned | P::ExtendedProperty), 0xC1);
}

TEST(QtBleMapping, AddressesAndDeviceIdsRoundTrip) {
    // The second address checks that leading zeros survive, the third that all 48 bits are kept.
    for (const char* text : {"AA:BB:CC:DD:EE:01", "00:00:00:00:00:01", "FF:FF:FF:FF:FF:FF", "12:34:56:78:9A:BC"}) {
        const QBluetoothAddress address{QString::fromLatin1(text)};
        const std::optional<DeviceId> id = deviceIdForAddress(address);
        // The lines below dereference the id, so the test has to stop here if there is none.
        ASSERT_TRUE(id) << text;
        // 32 hex digits and four hyphens, without the braces QUuid puts around its text by
        // default.
        EXPECT_EQ(id->size(), 36);
        EXPECT_EQ(*id, id->toUpper());
        EXPECT_EQ(canonicalDeviceId(*id), *id) << "a device id is a UUID text";
        EXPECT_EQ(addressForDeviceId(*id), address) << text;
        EXPECT_EQ(addressForDeviceId(id->toLower()), address) << "letter case does not matter";
    }
    // The last twelve digits are the whole address and the first eight repeat its last four bytes,
    // CC:DD:EE:01. The three groups between are zero.
    EXPECT_EQ(deviceIdForAddress(QBluetoothAddress(QStringLiteral("AA:BB:CC:DD:EE:01"))),
              QStringLiteral("CCDDEE01-0000-0000-0000-AABBCCDDEE01"));
    // A default-constructed address is the null address, which must not become an id.
    EXPECT_FALSE(deviceIdForAddress(QBluetoothAddress()));
}

TEST(QtBleMapping, OnlyAddressIdsTurnBackIntoAddresses) {
    // The way back has to check the whole layout rather than cut out the last twelve digits: the
    // row starting CCDDEE02 ends in a perfectly readable address and is still refused.
    for (const char* id : {"5E1A0001-0000-4000-8000-00000000A001",  // a simulated device
                           "00000000-0000-0000-0000-000000000000",  // no address
                           "CCDDEE01-0000-0000-0001-AABBCCDDEE01",  // another middle
                           "CCDDEE02-0000-0000-0000-AABBCCDDEE01",  // head and address disagree
                           "not an id", ""}) {
        EXPECT_FALSE(addressForDeviceId(QString::fromLatin1(id))) << id;
    }
}

TEST(QtBleMapping, BluezMadeUpAliasesAreNoNames) {
    const QBluetoothAddress address(QStringLiteral("AA:BB:CC:DD:EE:01"));
    EXPECT_EQ(peripheralName(QStringLiteral("KICKR CORE 1234"), address), QStringLiteral("KICKR CORE 1234"));
    // BlueZ uses the address with dashes as the alias of a device that has no name. The comparison
    // ignores letter case.
    EXPECT_FALSE(peripheralName(QStringLiteral("AA-BB-CC-DD-EE-01"), address));
    EXPECT_FALSE(peripheralName(QStringLiteral("aa-bb-cc-dd-ee-01"), address));
    EXPECT_FALSE(peripheralName(QString(), address));
    // Only the device's own address is discarded; the dashed address of another device, ending in
    // 02 here, stays a name.
    EXPECT_EQ(peripheralName(QStringLiteral("AA-BB-CC-DD-EE-02"), address), QStringLiteral("AA-BB-CC-DD-EE-02"));
}

TEST(QtBleMapping, AdapterFactsGiveTheCentralStateNumbers) {
    using B = AdapterFacts::Bluez;
    // The two flags say whether there is an adapter and whether it is switched on. The number
    // reaches the user in status texts such as "Bluetooth unavailable (4)".
    struct Case {
        AdapterFacts facts;
        int state;
    };
    const Case cases[] = {
        {{B::Pending, false, false}, 0},   // still asking BlueZ
        {{B::Absent, false, false}, 2},    // no BlueZ: unsupported
        {{B::AccessDenied, false, false}, 3},
        {{B::Running, false, false}, 2},   // BlueZ without an adapter
        {{B::Running, true, false}, 4},    // switched off
        {{B::Running, true, true}, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(static_cast<int>(adapterState(c.facts)), c.state);
}

TEST(QtBleMapping, LinkEndsAreDropsOnlyWhenNobodyAskedForThem) {
    // The first argument says whether the link had been up, the second whether the application
    // asked for its end.
    EXPECT_EQ(linkEnd(true, false), LinkEnd::Dropped);
    EXPECT_EQ(linkEnd(true, true), LinkEnd::AskedFor);
    EXPECT_EQ(linkEnd(false, true), LinkEnd::Withdrawn);
    EXPECT_EQ(linkEnd(false, false), LinkEnd::AttemptFailed);
}

TEST(QtBleMapping, AnUnreachableDeviceIsWaitedForUntilItHasBeenSeen) {
    using E = QLowEnergyController;
    // The second argument says whether the device has been seen. The same error means waiting
    // before the first sighting and failure after it.
    for (const E::Error out : {E::UnknownRemoteDeviceError, E::UnknownError, E::RemoteHostClosedError}) {
        EXPECT_EQ(afterFailedAttempt(out, false), AfterFailure::WaitForDevice) << out;
        EXPECT_EQ(afterFailedAttempt(out, true), AfterFailure::Fail) << out;
    }
    // An error while the link was being set up, or an adapter that is gone, ends the request at once.
    for (const E::Error fatal : {E::ConnectionError, E::InvalidBluetoothAdapterError, E::AuthorizationError}) {
        // Passing false matters: an unseen device is the case in which the errors above would lead
        // to waiting.
        EXPECT_EQ(afterFailedAttempt(fatal, false), AfterFailure::Fail) << fatal;
    }
}
