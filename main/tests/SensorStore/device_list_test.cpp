// The device list: order, links, names shown, and rows updated in place.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "SensorStore/DeviceList.hpp"
#include "SensorStore/DeviceListModel.hpp"
#include "store_fixture.hpp"
#include "equipment/device_report.hpp"
#include "equipment/equipment_log.hpp"

namespace {

// A name of std::nullopt makes a device that has not told its name, which is not the same as an
// empty one.
BlePeripheral device(const char* id, std::optional<QString> name) {
    return {QString::fromLatin1(id), std::move(name)};
}

// Reduces the list to its identifiers, so that an order can be compared even where names are equal
// or absent.
QStringList order(const std::vector<ListedDevice>& list) {
    QStringList out;
    for (const ListedDevice& d : list) out << d.peripheral.id;
    return out;
}

}  // namespace

// The link is compared first, then the name, and ties keep the order of discovery, so the sort
// must be stable.
TEST(DeviceList, OursThenHeldByOthersThenAvailableEachByName) {
    struct Case {
        const char* what;
        QList<BlePeripheral> found;
        QSet<DeviceId> connected;
        QSet<DeviceId> held;
        QStringList expected;
    };
    // In the first case K is both connected and held, and being ours wins. In the last, the two
    // spellings of é count as equal, so the digit decides and p comes first; by raw code units the
    // plain e would put d first.
    const Case cases[] = {
        {"links first",
         {device("R", "Zwift Ride"), device("H", "HRM-Pro"), device("K", "KICKR CORE")},
         {"K"},
         {"H", "K"},
         {"K", "H", "R"}},
        {"upper case before lower case", {device("a", "apple"), device("Z", "Zebra")}, {}, {}, {"Z", "a"}},
        {"nameless first, in discovery order",
         {device("n", "Named"), device("1", std::nullopt), device("2", std::nullopt)},
         {},
         {},
         {"1", "2", "n"}},
        {"equal names keep discovery order", {device("L", "Zwift Ride"), device("R", "Zwift Ride")}, {}, {}, {"L", "R"}},
        {"canonically equal names compare equal",
         {device("d", QString::fromUtf8("Cafe\xcc\x81 2")), device("p", QString::fromUtf8("Caf\xc3\xa9 1"))},
         {},
         {},
         {"p", "d"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(order(listDevices(c.found, c.connected, c.held)), c.expected) << c.what;
    }
    const auto links = listDevices({device("R", "Zwift Ride"), device("H", "HRM-Pro"), device("K", "KICKR CORE")},
                                   {"K"}, {"H", "K"});
    EXPECT_EQ(links[0].link, DeviceLink::Mine);
    EXPECT_EQ(links[1].link, DeviceLink::HeldByOther);
    EXPECT_EQ(links[2].link, DeviceLink::Available);
}

// The model must work out the differences between two row lists. A reset would give the same rows
// but make a view lose its scroll position and selection.
TEST(DeviceListModel, RowsMoveAppearAndChangeInPlace) {
    DeviceListModel model;
    // Checks the model's signals and indexes during each update and aborts the test at the first
    // inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    using Row = DeviceListModel::Row;
    // Comes before the spies are made, so that the signals of the first filling are not counted.
    model.update({Row{"a", "A", DeviceLink::Available, {}, false}, Row{"b", "B", DeviceLink::Available, {}, false}});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // From a, b to b, c, a: b moves once, c is inserted, and two rows change, b in its link and a
    // in its text. The inserted c counts as no change.
    model.update({Row{"b", "B", DeviceLink::Mine, {}, false}, Row{"c", "C", DeviceLink::Available, {}, false},
                  Row{"a", "A", DeviceLink::Available, "fw 1", false}});
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(moves.size(), 1);
    EXPECT_EQ(changes.size(), 2);
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i) ids << model.data(model.index(i), DeviceListModel::IdRole).toString();
    EXPECT_EQ(ids, (QStringList{"b", "c", "a"}));
    // Removes b and c and leaves a as it was.
    model.update({Row{"a", "A", DeviceLink::Available, "fw 1", false}});
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(StoreTest, ConnectedDeviceNamesFollowTheListAndNamelessOnesAreUnnamed) {
    launch();
    // Both sources of a name have to go, the device's own and the advertised one, and before
    // settle(), in which the scan finds the device.
    central->device(simcatalog::powerMeter())->setName(std::nullopt);
    central->device(simcatalog::powerMeter())->advertisement.localName.reset();
    settle();
    EXPECT_TRUE(store->connectedDeviceNames().isEmpty());
    store->connectDevice(simcatalog::trainer());
    store->connectDevice(simcatalog::powerMeter());
    settle();
    // The unnamed device comes first although it was connected second: the order is that of the
    // device list, not of connecting.
    EXPECT_EQ(store->connectedDeviceNames(), (QStringList{"Unnamed device", "KICKR CORE 5A1B"}));
    const auto& rows = store->devices()->rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].link, DeviceLink::Mine);
    EXPECT_TRUE(rows[0].simulated);
}

// The log records equipment whether or not sharing is on; the setting decides only whether a
// report is made from it. The same verdicts are therefore refused first and accepted after the
// switch, with no new workout.
TEST_F(StoreTest, TheEquipmentReportIsBuiltOnlyWhenTheUserSharesIt) {
    launch();
    settle();
    connectAndSettle(simcatalog::heartStrap());
    equipment::EquipmentLog& log = *store->equipment();
    log.start_workout("w1", recording::WorkoutMode::Running, store->now());
    // Sent between start and end, so that the workout holds a reading from the strap to report on.
    sendPacket(simcatalog::heartStrap(), 0x180D, 0x2A37, simpackets::heartRate({120, false, std::nullopt, std::nullopt}));
    log.end_workout(store->now() + 60);
    const std::vector<equipment::EquipmentVerdict> verdicts{{simcatalog::heartStrap().toStdString(), true, "fine"}};
    EXPECT_FALSE(store->equipmentReport(verdicts));
    store->setShareEquipmentReports(true);
    const std::optional<std::string> report = store->equipmentReport(verdicts);
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("HRM-Pro"), std::string::npos) << *report;
}
