// What the main window shows of the trainer and the links, read from its pixels: the ERG panel's "NOT APPLIED"
// in amber while the trainer has not taken the target, and the Devices key and rows showing links down while
// Bluetooth is off and every link back once it is on again. The pictures go to PEDALWICK_SHOT_DIR (or
// window-shots/ in the working folder).
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>

#include "Simulation/SimTrainer.hpp"
#include "plan/workout_plan.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/pixels.hpp"
#include "support/qml_window_fixture.hpp"
#include "screen_shot.hpp"
#include "window_harness.hpp"

namespace {

// The pixels of `colour` (within a tolerance on each channel) in the part of `picture` under `item`.
int pixelsNearColour(const QImage& picture, QQuickItem* item, QRgb colour) {
    return pixelsOfColour(picture, item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect(),
                          colour, 39);
}

constexpr QRgb kAmber = 0xFFFFC42E;
constexpr QRgb kLime = 0xFF7CFF3B;
constexpr QRgb kCyan = 0xFF25E5FF;

struct TrainerTruthWindow : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};

    void showMainWindow() {
        showModuleFile(QStringLiteral("Main.qml"),
                       {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}});
        ASSERT_TRUE(window);
    }
    // Lets virtual time pass and the window draw what it brought.
    QImage after(double seconds) {
        h.scheduler.advance(seconds);
        EXPECT_TRUE(frameDrawn(*window)) << "a frame after " << seconds << " s";
        return window->grabWindow();
    }
    SimTrainer& trainer() { return *h.central->deviceAs<SimTrainer>(simcatalog::trainer()); }
    // What the trainer's row in the devices popover offers to do.
    QString trainerRowLabel() {
        h.view->setShowDevices(true);
        QQuickItem* popover = nullptr;
        QQuickItem* label = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            popover = findItem(window->contentItem(), QStringLiteral("devicesPopover"));
            QQuickItem* row = findItem(popover, QStringLiteral("device:") + simcatalog::trainer());
            label = row && row->isVisible() ? findItem(row, QStringLiteral("label")) : nullptr;
            return label != nullptr;
        })) << "the trainer's row in the devices popover";
        const QString text = label ? label->property("text").toString() : QStringLiteral("(no row)");
        EXPECT_TRUE(frameDrawn(*window));
        saveScreenShot(QStringLiteral("devices-") + (text.contains(QStringLiteral("DIS")) ? "up" : "down") + ".png");
        h.view->setShowDevices(false);
        // Closed, so that the pictures after it show the window without it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return popover && !popover->isVisible(); })) << "the devices popover closes";
        return text;
    }
};

TEST_F(TrainerTruthWindow, TheErgPanelSaysNotAppliedInAmberWhileTheTrainerHasNotTakenTheTarget) {
    h.ride({simcatalog::trainer()}, 3);
    trainer().setControlReply({SimControlReply::Kind::Refuse, 0x04, 0x05, -1});
    auto plan = plan::WorkoutPlan::parse(
        R"({"version":1,"name":"Steady","sport":"bike","steps":[{"seconds":1200,"watts":200}]})", std::nullopt);
    ASSERT_TRUE(plan.ok());
    h.sensors->startWorkout(std::move(plan).value());
    showMainWindow();
    QImage shown = after(2);
    QQuickItem* panel = item(QStringLiteral("panel:erg"));
    QQuickItem* detail = findItem(panel, QStringLiteral("readoutDetail"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->property("text").toString(), QStringLiteral("NOT APPLIED"));
    EXPECT_GT(pixelsNearColour(shown, detail, kAmber), 20) << "the detail is amber";
    saveScreenShot(QStringLiteral("erg-not-applied.png"));

    trainer().setControlReply({});
    shown = after(10);
    EXPECT_EQ(h.central->world().ergTarget(), 200.0);
    EXPECT_EQ(detail->property("text").toString(), QStringLiteral("PLAN"));
    EXPECT_EQ(pixelsNearColour(shown, detail, kAmber), 0);
    saveScreenShot(QStringLiteral("erg-applied.png"));
}

TEST_F(TrainerTruthWindow, WithBluetoothOffTheDevicesKeyAndRowsShowTheLinksDownUntilTheyAreBack) {
    h.ride({simcatalog::trainer(), simcatalog::heartStrap()}, 3);
    h.sensors->startWorkout(recording::WorkoutMode::Biking);
    showMainWindow();
    QQuickItem* key = item(QStringLiteral("devicesKey"));
    QImage shown = after(1);
    EXPECT_GT(pixelsNearColour(shown, key, kLime), 20) << "links up: the key is lime";
    EXPECT_TRUE(key->property("title").toString().startsWith(QStringLiteral("Devices · ")));

    h.central->apply(simfault::Adapter{AdapterState::PoweredOff});
    shown = after(5);
    EXPECT_EQ(pixelsNearColour(shown, key, kLime), 0) << "links down: no lime";
    EXPECT_GT(pixelsNearColour(shown, key, kCyan), 20);
    EXPECT_EQ(key->property("title").toString(), QStringLiteral("Devices (%1)").arg(h.sensors->peripherals().size()));
    EXPECT_EQ(trainerRowLabel(), QStringLiteral("[ CONNECT ]"));
    saveScreenShot(QStringLiteral("devices-key-bluetooth-off.png"));

    h.central->apply(simfault::Adapter{AdapterState::PoweredOn});
    shown = after(5);
    EXPECT_GT(pixelsNearColour(shown, key, kLime), 20) << "the links are back";
    EXPECT_EQ(trainerRowLabel(), QStringLiteral("[ DISCONNECT ]"));
}

// The links come back before any scan reports the devices (they do not advertise): the rows and the key still
// show both, so the rider can see and disconnect the trainer.
TEST_F(TrainerTruthWindow, DevicesBackAfterBluetoothWasOffWithoutBeingSeenKeepTheirRowsAndTheKeyNamesThem) {
    const std::initializer_list<DeviceId> riding{simcatalog::trainer(), simcatalog::heartStrap()};
    h.ride(riding, 3);
    h.sensors->startWorkout(recording::WorkoutMode::Biking);
    showMainWindow();
    for (const DeviceId& id : riding) h.central->device(id)->advertises = false;
    h.central->apply(simfault::Adapter{AdapterState::PoweredOff});
    after(20);
    h.central->apply(simfault::Adapter{AdapterState::PoweredOn});
    QImage shown = after(5);
    ASSERT_EQ(h.sensors->linkedIDs(), QSet<DeviceId>(riding)) << "both links are back";
    QQuickItem* key = item(QStringLiteral("devicesKey"));
    EXPECT_GT(pixelsNearColour(shown, key, kLime), 20) << "the key is lime";
    EXPECT_EQ(key->property("title").toString(), QStringLiteral("Devices · KICKR, HRM-Pro"));

    h.view->setShowDevices(true);
    shown = after(0.3);
    QQuickItem* popover = item(QStringLiteral("devicesPopover"));
    for (const DeviceId& id : riding) {
        QQuickItem* row = findItem(popover, QStringLiteral("device:") + id);
        ASSERT_TRUE(row) << id.toStdString();
        QQuickItem* label = findItem(row, QStringLiteral("label"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->property("text").toString(), QStringLiteral("[ DISCONNECT ]"));
        EXPECT_GT(pixelsNearColour(shown, findItem(row, QStringLiteral("glyph")), kCyan), 5) << "a cyan ◆ before the name";
    }
    saveScreenShot(QStringLiteral("devices-back-without-advertising.png"));
}

}  // namespace
