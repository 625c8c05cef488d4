// The Devices and Account keys' titles from the listed devices and the account's state.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <optional>
#include <vector>

#include "Popovers/ToolbarKeyTitles.hpp"

namespace {

// The name goes in as given, so a device without a name (nullopt) stays distinct from one with an
// empty name.
BlePeripheral device(const char* id, std::optional<QString> name) { return {QString::fromLatin1(id), name}; }

// The title joins the first word of each connected device's name. If a connected device gives no
// word, or no listed device is connected, it shows the number of listed devices instead, and with
// an empty list the bare word.
TEST(DeviceKeyTitle, NamesTheConnectedDevicesOrCountsTheListedOnes) {
    struct Case {
        const char* what;
        QList<BlePeripheral> peripherals;
        QSet<DeviceId> connected;
        QString title;
    };
    // With only b connected, Smart Bike gives the word Smart; with nothing connected, the same
    // list gives the count 3.
    const QList<BlePeripheral> three{device("a", QStringLiteral("Heart Strap 2")), device("b", QStringLiteral("Smart Bike")),
                                     device("c", QStringLiteral("Footpod"))};
    // The connected ids are a QSet, which has no order, so the order of the words can only come
    // from the list. In the nameless case Treadmill has a name but is not connected, so the title
    // counts both devices.
    const std::vector<Case> cases{
        {"nothing found", {}, {}, QStringLiteral("Devices")},
        {"three found, none connected", three, {}, QStringLiteral("Devices (3)")},
        {"one connected", three, {QStringLiteral("b")}, QStringLiteral("Devices · Smart")},
        // The order of discovery, not the device list's order by name.
        {"two connected",
         {device("b", QStringLiteral("Smart Bike")), device("a", QStringLiteral("Heart Strap 2"))},
         {QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("Devices · Smart, Heart")},
        {"a nameless connected device counts every listed one",
         {device("a", std::nullopt), device("b", QStringLiteral("Treadmill"))},
         {QStringLiteral("a")},
         QStringLiteral("Devices (2)")},
        {"a name of spaces alone", {device("a", QStringLiteral("   ")), device("b", std::nullopt)}, {QStringLiteral("a")},
         QStringLiteral("Devices (2)")},
        {"leading and repeated spaces give no empty words",
         {device("a", QStringLiteral("  Kickr   Core")), device("b", QStringLiteral("HRM  Pro"))},
         {QStringLiteral("a"), QStringLiteral("b")},
         QStringLiteral("Devices · Kickr, HRM")},
        {"an empty name", {device("a", QString())}, {QStringLiteral("a")}, QStringLiteral("Devices (1)")},
        {"a connected id no longer listed", {}, {QStringLiteral("gone")}, QStringLiteral("Devices")},
    };
    // EXPECT lets the loop go on after a mismatch, and the trace names the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(deviceKeyTitle(c.peripherals, c.connected), c.title);
    }
}

// An address that is still known after signing out must not show in the title.
TEST(AccountKeyTitle, ShowsTheAddressBeforeItsAtSignOnlyWhileSignedIn) {
    struct Case {
        AccountState state;
        QString email;
        QString title;
    };
    // The signed-in rows agree with taking the first part between at signs that is not empty:
    // "@@b" gives b, "@" gives nothing and so the bare title, and text without the sign is taken
    // whole.
    const std::vector<Case> cases{
        {AccountState::notConfigured, QString(), QStringLiteral("Account")},
        {AccountState::signedOut, QStringLiteral("rider@example.org"), QStringLiteral("Account")},
        {AccountState::signedIn, QStringLiteral("rider@example.org"), QStringLiteral("Account · rider")},
        {AccountState::signedIn, QString(), QStringLiteral("Account")},
        {AccountState::signedIn, QStringLiteral("@"), QStringLiteral("Account")},
        {AccountState::signedIn, QStringLiteral("a@b"), QStringLiteral("Account · a")},
        {AccountState::signedIn, QStringLiteral("@@b"), QStringLiteral("Account · b")},
        {AccountState::signedIn, QStringLiteral("no-at-sign"), QStringLiteral("Account · no-at-sign")},
    };
    for (const Case& c : cases) {
        // The address alone would not tell the cases apart, since the rider's address and the
        // empty one each occur with two states.
        SCOPED_TRACE(c.email.toStdString() + " state " + std::to_string(int(c.state)));
        EXPECT_EQ(accountKeyTitle(c.state, c.email), c.title);
    }
}

}  // namespace
