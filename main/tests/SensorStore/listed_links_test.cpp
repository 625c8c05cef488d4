// The devices a scan keeps in the list (ours, and remembered ones awaiting their link) and a link that comes up
// listing its device, with devices that no scan reports: the popover's rows and the devices key must still
// show every device whose link is up.
#include "store_fixture.hpp"

#include <algorithm>

#include "SensorStore/DeviceListModel.hpp"
#include "Window/ToolbarStatus.hpp"

namespace {
using simcatalog::cadenceSensor;
using simcatalog::heartStrap;
using simcatalog::powerMeter;
using simcatalog::trainer;
}  // namespace

class ListedLinksTest : public StoreTest {
protected:
    // The devices stop advertising: from now on only the store can keep them in the list.
    void silence(std::initializer_list<DeviceId> ids) {
        for (const DeviceId& id : ids) central->device(id)->advertises = false;
    }
    void radio(AdapterState state) { central->apply(simfault::Adapter{state}); }
    void range(const DeviceId& id, bool in) { central->apply(simfault::Range{id, in}); }
    // A ride on the trainer with the heart strap.
    void ride() {
        settle();
        connectAndSettle(trainer());
        connectAndSettle(heartStrap());
        store->startWorkout(recording::WorkoutMode::Biking);
    }

    // The device's row in the devices popover, if it has one.
    const DeviceListModel::Row* row(const DeviceId& id) const {
        for (const DeviceListModel::Row& r : store->devices()->rows()) {
            if (r.id == id) return &r;
        }
        return nullptr;
    }
    bool listed(const DeviceId& id) const {
        const QList<BlePeripheral> peripherals = store->peripherals();
        const bool inPeripherals = std::any_of(peripherals.begin(), peripherals.end(), [&](const BlePeripheral& p) { return p.id == id; });
        return inPeripherals && row(id);
    }
    QString firstWord(const DeviceId& id) const { return central->device(id)->name()->split(u' ').first(); }
};

TEST_F(ListedLinksTest, AScanKeepsTheDevicesThatAreOursOrAwaitedAndALinkThatComesUpListsItsDevice) {
    struct Case {
        const char* what;
        QStringList remembered;  // from the last session
        std::function<void()> play;  // ends right after a scan, before the links of `up` are up
        QList<DeviceId> listedNow;
        QList<DeviceId> up;       // brought into range: a row of ours and on the devices key once their links are up
        QList<DeviceId> dropped;  // neither ours nor remembered, and silent: gone from the list
    };
    const Case cases[] = {
        {"Bluetooth off and on during a ride, the links back before any scan reports them",
         {},
         [&] {
             ride();
             silence({trainer(), heartStrap(), powerMeter()});
             radio(AdapterState::PoweredOff);
             settle(20.0);
             radio(AdapterState::PoweredOn);
             scheduler.runDue();
         },
         {trainer(), heartStrap()},
         {trainer(), heartStrap()},
         {powerMeter()}},
        {"a device being connected when the rider scans",
         {},
         [&] {
             settle();
             silence({powerMeter(), cadenceSensor()});
             range(powerMeter(), false);
             store->connectDevice(powerMeter());
             settle(5.0);
             store->scan();
             scheduler.runDue();
         },
         {powerMeter()},
         {powerMeter()},
         {cadenceSensor()}},
        {"a device waited for after a drop when the rider scans",
         {},
         [&] {
             ride();
             silence({trainer(), powerMeter()});
             range(trainer(), false);
             settle(5.0);
             ASSERT_EQ(store->status(), QStringLiteral("Reconnecting to KICKR CORE 5A1B…"));
             store->scan();
             scheduler.runDue();
         },
         {trainer(), heartStrap()},
         {trainer(), heartStrap()},
         {powerMeter()}},
        {"a remembered device awaiting its link when the rider scans",
         {heartStrap()},
         [&] {
             silence({heartStrap()});
             range(heartStrap(), false);
             settle();
             silence({powerMeter()});
             store->scan();
             scheduler.runDue();
         },
         {heartStrap()},
         {heartStrap()},
         {powerMeter()}},
        {"a device connected from a row the scan has just taken away",
         {},
         [&] {
             settle();
             silence({cadenceSensor()});
             store->scan();
             scheduler.runDue();
             store->connectDevice(cadenceSensor());
         },
         {},
         {cadenceSensor()},
         {}},
        {"such a device out of reach when the rider scans again",
         {},
         [&] {
             settle();
             silence({cadenceSensor()});
             store->scan();
             scheduler.runDue();
             range(cadenceSensor(), false);
             store->connectDevice(cadenceSensor());
             settle(5.0);
             store->scan();
             scheduler.runDue();
         },
         {cadenceSensor()},
         {cadenceSensor()},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings->set(SensorStore::rememberedDevicesKey, c.remembered);
        launch();
        ToolbarStatus toolbar(store.get(), nullptr);
        c.play();
        for (const DeviceId& id : c.listedNow) EXPECT_TRUE(listed(id)) << firstWord(id).toStdString() << " after the scan";
        for (const DeviceId& id : c.dropped) EXPECT_FALSE(listed(id)) << firstWord(id).toStdString() << " after the scan";

        for (const DeviceId& id : c.up) range(id, true);
        settle(5.0);
        for (const DeviceId& id : c.up) {
            ASSERT_TRUE(store->linkedIDs().contains(id)) << firstWord(id).toStdString();
            const DeviceListModel::Row* shown = row(id);
            EXPECT_TRUE(listed(id) && shown->link == DeviceLink::Mine) << firstWord(id).toStdString() << " in the popover";
            EXPECT_TRUE(toolbar.devicesTitle().contains(firstWord(id))) << toolbar.devicesTitle().toStdString();
        }
        for (const DeviceId& id : c.dropped) EXPECT_FALSE(listed(id)) << firstWord(id).toStdString() << " once the links are up";
    }
}
