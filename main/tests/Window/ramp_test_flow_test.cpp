// A ramp test from start to result in the real main window, driven by mouse clicks as a rider would: the
// simulated trainer and heart-rate strap connected from the devices popover, the ramp test started from the
// workout popover, ridden on virtual time until the rider stops pedalling, announced by the FTP sheet and
// stopped from it into a pending push; a new ride then asks before dropping that result. Pictures of each
// stage go to PEDALWICK_SHOT_DIR when it is set.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/ToolbarPopovers.hpp"
#include "Window/QmlModule.hpp"
#include "Workout/FtpResultSheet.hpp"
#include "support/barrier.hpp"
#include "support/qml_window_fixture.hpp"
#include "window_harness.hpp"

namespace {

// Generous real-time bounds: they only matter when something is wrong, and the machine may be busy.
constexpr int kPatienceMs = 20000;

bool onScreen(const QQuickItem* item) {
    for (; item; item = item->parentItem()) {
        if (!item->isVisible() || item->opacity() == 0) return false;
    }
    return true;
}

// The first item on screen under `root` that satisfies `match`, depth first.
QQuickItem* findShown(QQuickItem* root, const std::function<bool(const QQuickItem&)>& match) {
    if (!root || !onScreen(root)) return nullptr;
    if (match(*root)) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findShown(child, match)) return found;
    }
    return nullptr;
}

struct RampTestByMouse : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};
    ToolbarPopovers* popovers = qobject_cast<ToolbarPopovers*>(h.view->popoversObject());
    FtpResultSheet* sheet = qobject_cast<FtpResultSheet*>(h.view->ftpSheetObject());

    void SetUp() override {
        ASSERT_TRUE(popovers && sheet);
        // Silent steps: this machine has no sound server, and Qt's audio backend warns when asked for an output.
        h.sensors->setStepSound(false);
        QQmlComponent component(&engine, qmlFileUrl(QStringLiteral("Main.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QQuickItem* named(const QString& name) {
        return findShown(window->contentItem(), [&](const QQuickItem& i) { return i.objectName() == name; });
    }
    // A key (chrome key or alert choice) on screen with this title.
    QQuickItem* key(const QString& title) {
        return findShown(window->contentItem(),
                         [&](const QQuickItem& i) { return i.property("title").toString() == title; });
    }
    // A text on screen reading exactly this.
    QQuickItem* text(const QString& content, QQuickItem* under = nullptr) {
        return findShown(under ? under : window->contentItem(),
                         [&](const QQuickItem& i) { return i.inherits("QQuickText") && i.property("text") == content; });
    }
    QObject* devicesPopup() { return window->findChild<QObject*>(QStringLiteral("devicesPopup")); }

    // Waits on real time, letting the views update, until `done` holds.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kPatienceMs); }
    // Lets virtual time run in steps of `step` seconds (up to `limit`) until `done` holds; the window draws a
    // frame between the steps, so the views keep up with the ride. Answers whether it came to hold.
    bool runUntil(const std::function<bool()>& done, double step, double limit) {
        for (double spent = 0; spent < limit; spent += step) {
            if (done()) return true;
            h.scheduler.advance(step);
            if (!frameDrawn(*window, kPatienceMs)) {
                ADD_FAILURE() << "no frame drawn after " << spent + step << " s";
                return false;
            }
        }
        return done();
    }
    // A click in the middle of the item, which must be on screen inside the window.
    void click(QQuickItem* target) {
        ASSERT_TRUE(target);
        ASSERT_TRUE(onScreen(target)) << target->objectName().toStdString();
        ASSERT_TRUE(window->contentItem()->contains(centre(target)));
        QmlWindowTest::click(target);
    }

    // Opens the devices popover by its key, finds the device's row by its name and clicks its connect key;
    // the popover closes and the link comes up on virtual time.
    void connectFromDevicesPopover(const DeviceId& id, const QString& name, const QString& shot) {
        ASSERT_TRUE(devicesPopup());
        click(named(QStringLiteral("devicesKey")));
        ASSERT_TRUE(waitFor([&] { return devicesPopup()->property("opened").toBool(); }));
        QQuickItem* popover = named(QStringLiteral("devicesPopover"));
        ASSERT_TRUE(popover);
        // The row appears once the scan has found the device.
        QQuickItem* row = nullptr;
        ASSERT_TRUE(runUntil([&] { return (row = named(QStringLiteral("device:") + id)) != nullptr; }, 0.25, 30));
        EXPECT_TRUE(text(name.toUpper(), row)) << name.toStdString();
        // Scrolled into the list's view when the list holds more rows than it shows.
        auto* list = qobject_cast<QQuickItem*>(row->parentItem()->parentItem());
        ASSERT_TRUE(list && list->objectName() == QStringLiteral("deviceList"));
        const double top = row->y() - list->property("topMargin").toDouble();
        const double bottom = row->y() + row->height() - list->height() + list->property("bottomMargin").toDouble();
        const double shown = list->property("contentY").toDouble();
        if (top < shown) list->setProperty("contentY", top);
        else if (bottom > shown) list->setProperty("contentY", bottom);
        QQuickItem* connect = text(QStringLiteral("[ CONNECT ]"), row);
        ASSERT_TRUE(connect);
        shoot(shot);
        click(connect);
        ASSERT_TRUE(waitFor([&] { return !devicesPopup()->property("visible").toBool(); }));
        EXPECT_FALSE(h.view->showDevices());
        EXPECT_TRUE(h.sensors->connectedIDs().contains(id));
        EXPECT_TRUE(runUntil([&] { return h.sensors->status() == QStringLiteral("Connected: ") + name; }, 0.25, 30))
            << h.sensors->status().toStdString();
    }
};

TEST_F(RampTestByMouse, ConnectStartRideToTheFtpSheetStopAndFindThePendingPush) {
    // 1. The trainer, then the strap, each from the devices popover.
    connectFromDevicesPopover(simcatalog::trainer(), QStringLiteral("KICKR CORE 5A1B (simulated)"),
                              QStringLiteral("e2e-1-devices-trainer"));
    connectFromDevicesPopover(simcatalog::heartStrap(), QStringLiteral("HRM-Pro 41C2 (simulated)"),
                              QStringLiteral("e2e-2-devices-strap"));
    EXPECT_TRUE(h.sensors->connectedIDs().contains(simcatalog::trainer()));
    ASSERT_TRUE(runUntil([&] {
        const SensorSnapshot s = h.sensors->snapshot();
        return s.hasPower && s.hasCadence && s.hasHeartRate;
    }, 0.5, 30));

    // 2. The built-in ramp test from the workout popover's plan section.
    QQuickItem* workoutKey = named(QStringLiteral("workoutKey"));
    ASSERT_TRUE(workoutKey);
    EXPECT_FALSE(named(QStringLiteral("stopKey")));
    click(workoutKey);
    ASSERT_TRUE(waitFor([&] { return key(QStringLiteral("FTP ramp test")) != nullptr; }));
    EXPECT_TRUE(text(QStringLiteral("PLANS")));
    shoot(QStringLiteral("e2e-3-workout-popover"));
    click(key(QStringLiteral("FTP ramp test")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("stopKey")) != nullptr; }));
    EXPECT_FALSE(named(QStringLiteral("workoutKey")));
    EXPECT_TRUE(waitFor([&] { return key(QStringLiteral("FTP ramp test")) == nullptr; }));
    EXPECT_FALSE(popovers->workout()->shown());
    EXPECT_TRUE(h.sensors->snapshot().workoutActive);
    EXPECT_TRUE(h.sensors->followingPlan());

    // 3. The warm-up, then two and a half ramp steps held by ERG; the rider then stops pedalling.
    ASSERT_TRUE(runUntil([&] { return h.sensors->snapshot().workoutElapsed >= 300 + 150; }, 5, 600));
    EXPECT_TRUE(h.sensors->ergEngaged());
    EXPECT_FALSE(sheet->shown());
    EXPECT_FALSE(named(QStringLiteral("ftpSheet")));
    shoot(QStringLiteral("e2e-4-riding"));
    h.central->world().setMoving(false);
    ASSERT_TRUE(runUntil([&] { return sheet->shown(); }, 0.5, 60));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("RAMP TEST COMPLETE")) != nullptr; }));
    QQuickItem* sheetLayer = named(QStringLiteral("ftpSheet"));
    ASSERT_TRUE(sheetLayer);
    const qint64 ftp = sheet->ftpText().toLongLong();
    EXPECT_GT(ftp, 0);
    EXPECT_TRUE(text(sheet->ftpText(), sheetLayer));
    EXPECT_EQ(h.settings.value(PlanLibrary::ftpKey), ftp);
    shoot(QStringLiteral("e2e-5-ftp-sheet"));

    // 4. "Stop workout" ends the ride into a pending push; the Workout key is back.
    click(key(QStringLiteral("Stop workout")));
    ASSERT_TRUE(runUntil([&] { return !h.sensors->snapshot().workoutActive; }, 0.25, 10));
    EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("ftpSheet")) == nullptr; }));
    EXPECT_FALSE(sheet->shown());
    EXPECT_TRUE(h.sensors->hasPendingPush());
    EXPECT_EQ(h.sensors->pushStatus(), QStringLiteral("Ready to push"));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("workoutKey")) != nullptr; }));
    EXPECT_FALSE(named(QStringLiteral("stopKey")));
    shoot(QStringLiteral("e2e-6-stopped"));

    // A new ride asks before dropping the unpushed result; starting without pushing drops it.
    click(named(QStringLiteral("workoutKey")));
    ASSERT_TRUE(waitFor([&] { return key(QStringLiteral("Ride")) != nullptr; }));
    click(key(QStringLiteral("Ride")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("startAlert")) != nullptr; }));
    EXPECT_FALSE(h.sensors->snapshot().workoutActive);
    EXPECT_TRUE(h.sensors->hasPendingPush());
    shoot(QStringLiteral("e2e-7-start-question"));
    click(key(popovers->startConfirmation()->secondButton()));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("startAlert")) == nullptr; }));
    EXPECT_TRUE(h.sensors->snapshot().workoutActive);
    EXPECT_FALSE(h.sensors->hasPendingPush());
    EXPECT_TRUE(named(QStringLiteral("stopKey")));
}

}  // namespace
