// The toolbar's keys as the main window lays them on its movable toolbar, over a main-window controller with
// simulated devices: which keys stand in which order in each state, what each key reaches, and the popovers
// opening towards the middle of the canvas and leaving with their keys. With PEDALWICK_SHOT_DIR set, the
// toolbar is also saved there as PNGs to look at.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "Popovers/ToolbarPopovers.hpp"
#include "Window/window_harness.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

const QStringList accountGroup{QStringLiteral("toolbarDivider"), QStringLiteral("accountKey"),
                               QStringLiteral("feedbackKey"), QStringLiteral("logKey"), QStringLiteral("quitKey")};

struct ToolbarKeysTest : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};
    LayoutStore& layout = h.view->layout();
    ToolbarPopovers* popovers = qobject_cast<ToolbarPopovers*>(h.view->popoversObject());

    void SetUp() override {
        ASSERT_TRUE(popovers);
        // The toolbar as the main window lays it over its canvas.
        showDocument(R"(
            import QtQuick
            import Pedalwick
            Window {
                id: win
                required property ContentView view
                width: 1280; height: 760; visible: true; color: Theme.voidColor
                CRTBackground { anchors.fill: parent }
                MovableToolbar {
                    id: toolbar
                    anchors.fill: parent
                    anchors.margins: 8
                    place: win.view.toolbarPlace
                    ToolbarControls { objectName: "toolbarControls"; view: win.view; vertical: toolbar.vertical }
                }
            })",
                     {{"view", QVariant::fromValue(h.view.get())}});
        QTest::qWait(30);
    }

    using QmlWindowTest::click;
    using QmlWindowTest::item;
    QQuickItem* item(const char* name) { return item(QString::fromLatin1(name)); }
    static bool onScreen(QQuickItem* i) {
        for (; i; i = i->parentItem()) {
            if (!i->isVisible() || i->opacity() == 0) return false;
        }
        return true;
    }
    // The keys on screen, in the order the toolbar lays them out: along the row, or down the column.
    QStringList keyOrder() {
        QTest::qWait(30);
        QQuickItem* controls = item("toolbarControls");
        if (!controls) return {};
        controls->ensurePolished();  // keys that just came lay out on the grid's next polish
        std::vector<QQuickItem*> shown;
        for (QQuickItem* child : controls->childItems()) {
            if (child->isVisible()) shown.push_back(child);
        }
        const bool vertical = layout.toolbar().vertical;
        std::stable_sort(shown.begin(), shown.end(), [vertical](QQuickItem* a, QQuickItem* b) {
            return vertical ? a->y() < b->y() : a->x() < b->x();
        });
        QStringList names;
        for (QQuickItem* key : shown) names << key->objectName();
        return names;
    }
    QString title(const char* key) { return item(key)->property("title").toString(); }
    QColor tint(const char* key) { return item(key)->property("tint").value<QColor>(); }
    QQuickItem* keyTitled(const QString& text, QQuickItem* root) {
        if (root->property("hint").isValid() && root->property("title").toString() == text && onScreen(root))
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = keyTitled(text, child)) return found;
        }
        return nullptr;
    }
    void clickItem(QQuickItem* target) {
        ASSERT_TRUE(target);
        ASSERT_TRUE(onScreen(target)) << target->objectName().toStdString();
        click(target);
        QTest::qWait(20);
    }
    void click(const char* key) { clickItem(item(key)); }
    void clickTitled(const QString& text) {
        QQuickItem* key = keyTitled(text, window->contentItem());
        ASSERT_TRUE(key) << text.toStdString();
        clickItem(key);
    }
    // A ride long enough to keep, stopped: it becomes the pending push.
    void finishARide() {
        if (!h.sensors->connectedIDs().contains(simcatalog::trainer())) h.ride({simcatalog::trainer()}, 2);
        popovers->workout()->startRide();
        h.scheduler.advance(120);
        h.sensors->stopWorkout();
        h.scheduler.advance(1);
        ASSERT_TRUE(h.sensors->hasPendingPush());
    }
};

TEST_F(ToolbarKeysTest, TheKeysStandInTheirOrderInEachState) {
    const QStringList training{QStringLiteral("devicesKey"), QStringLiteral("customizeKey")};
    const QStringList idle = QStringList{QStringLiteral("workoutKey")} + training +
                             QStringList{QStringLiteral("extrasKey"), QStringLiteral("overlayKey")} + accountGroup;
    EXPECT_EQ(keyOrder(), idle);
    // No key shows a shortcut hint.
    for (const QString& name : idle) {
        if (name != QStringLiteral("toolbarDivider")) {
            EXPECT_EQ(item(name.toLatin1().constData())->property("hint").toString(), QString()) << name.toStdString();
        }
    }
    shoot(QStringLiteral("toolbar-row-idle"));

    layout.setCustomizing(true);
    layout.remove(PanelID::power);
    const QStringList customizing = QStringList{QStringLiteral("workoutKey")} + training +
                                    QStringList{QStringLiteral("resetKey"), QStringLiteral("removedKey"),
                                                QStringLiteral("extrasKey"), QStringLiteral("overlayKey")} +
                                    accountGroup;
    EXPECT_EQ(keyOrder(), customizing);
    shoot(QStringLiteral("toolbar-row-customizing"));
    layout.setToolbar({0, 0, true});
    EXPECT_EQ(keyOrder(), customizing);
    // The divider spans the column.
    EXPECT_GE(item("toolbarDivider")->width(), item("workoutKey")->width());
    EXPECT_EQ(item("toolbarDivider")->height(), 6);
    shoot(QStringLiteral("toolbar-column-customizing"));
    layout.setToolbar({0, 0, false});
    layout.setCustomizing(false);
    layout.restore(PanelID::power);

    finishARide();
    EXPECT_EQ(keyOrder(), (QStringList{QStringLiteral("workoutKey")} + training +
                           QStringList{QStringLiteral("extrasKey"), QStringLiteral("overlayKey"),
                                       QStringLiteral("pushKey")} +
                           accountGroup));
    shoot(QStringLiteral("toolbar-row-pending-push"));

    popovers->workout()->startRide();
    popovers->startConfirmation()->choose(1);  // start without pushing
    ASSERT_TRUE(h.sensors->workoutRunning());
    EXPECT_EQ(keyOrder(), (QStringList{QStringLiteral("stopKey")} + training +
                           QStringList{QStringLiteral("extrasKey"), QStringLiteral("overlayKey")} + accountGroup));
}

TEST_F(ToolbarKeysTest, TheDevicesKeyNamesTheConnectedDevicesInLime) {
    // The Overlay key is cyan and the Workout key lime.
    const QColor cyan = tint("overlayKey");
    const QColor lime = tint("workoutKey");
    EXPECT_EQ(title("devicesKey"), QStringLiteral("Devices"));
    EXPECT_EQ(tint("devicesKey"), cyan);

    h.sensors->scan();
    h.scheduler.advance(3);
    const qsizetype found = h.sensors->peripherals().size();
    ASSERT_GT(found, 1);
    EXPECT_EQ(title("devicesKey"), QStringLiteral("Devices (%1)").arg(found));
    EXPECT_EQ(tint("devicesKey"), cyan);

    h.ride({simcatalog::trainer()});
    EXPECT_TRUE(title("devicesKey").startsWith(QStringLiteral("Devices · "))) << title("devicesKey").toStdString();
    EXPECT_EQ(tint("devicesKey"), lime);
    shoot(QStringLiteral("toolbar-row-connected"));

    h.sensors->disconnectDevice(simcatalog::trainer());
    h.scheduler.advance(1);
    EXPECT_EQ(tint("devicesKey"), cyan);
}

TEST_F(ToolbarKeysTest, CustomizeFlipsLayoutEditingAndResetRestoresTheLayoutButKeepsEditing) {
    click("customizeKey");
    EXPECT_TRUE(layout.customizing());
    layout.remove(PanelID::cadence);
    layout.remove(PanelID::heartRate);
    QTest::qWait(30);
    EXPECT_EQ(tint("customizeKey"), tint("removedKey"));  // magenta
    ASSERT_TRUE(onScreen(item("resetKey")));

    layout.setPanel(PanelID::power, PanelState{0.9, 0.9, 1.5, 1.5, true, 0.2, 0.3});
    layout.setToolbar({0.3, 0.2, false});
    QTest::qWait(30);
    ASSERT_TRUE(onScreen(item("removedKey")));
    click("removedKey");
    ASSERT_TRUE(popovers->removed()->shown());

    click("resetKey");
    EXPECT_EQ(layout.panels(), LayoutStore::defaults());
    EXPECT_TRUE(layout.removed().empty());
    EXPECT_EQ(layout.toolbar(), LayoutStore::defaultToolbar());
    EXPECT_TRUE(layout.customizing());
    EXPECT_FALSE(onScreen(item("removedKey")));
    // Its popover left with it.
    EXPECT_FALSE(popovers->removed()->shown());

    click("customizeKey");
    EXPECT_FALSE(layout.customizing());
    EXPECT_EQ(tint("customizeKey").alpha(), 0);
    EXPECT_FALSE(onScreen(item("resetKey")));
}

TEST_F(ToolbarKeysTest, OverlayLogFeedbackAndAccountKeysReachTheirTargets) {
    h.ride({simcatalog::heartStrap(), simcatalog::trainer()});
    const QStringList names = h.sensors->connectedDeviceNames();
    ASSERT_EQ(names.size(), 2);
    click("feedbackKey");
    EXPECT_EQ(h.services.calls.back(), "feedback: " + names.join(QStringLiteral(", ")).toStdString());

    QSignalSpy exports(h.view.get(), &ContentView::exportLogRequested);
    click("logKey");
    EXPECT_EQ(exports.count(), 1);

    EXPECT_EQ(title("accountKey"), QStringLiteral("Account"));
    EXPECT_EQ(tint("accountKey").alpha(), 0);
    h.account.signIn(QStringLiteral("rider@example.org"));
    EXPECT_EQ(title("accountKey"), QStringLiteral("Account · rider"));
    EXPECT_EQ(tint("accountKey"), tint("workoutKey"));  // lime
    h.account.signIn(QString());
    EXPECT_EQ(title("accountKey"), QStringLiteral("Account"));
    EXPECT_EQ(tint("accountKey"), tint("workoutKey"));
    click("accountKey");
    EXPECT_TRUE(h.view->showAccount());

    click("overlayKey");
    EXPECT_TRUE(h.view->transparent());
    EXPECT_EQ(h.services.calls.back(), "overlay on");
}

TEST_F(ToolbarKeysTest, QuitAsksWhileAWorkoutRunsAndEndsAtOnceOtherwise) {
    h.view->appeared();
    h.workout.running = true;
    click("quitKey");
    ASSERT_TRUE(h.view->quitConfirmation()->asking());
    EXPECT_TRUE(h.ends.empty());
    h.view->quitConfirmation()->choose(2);  // cancel
    EXPECT_TRUE(h.ends.empty());

    h.workout.running = false;
    click("quitKey");
    EXPECT_FALSE(h.view->quitConfirmation()->asking());
    EXPECT_EQ(h.ends, (std::vector<std::string>{"will terminate", "terminate"}));
}

TEST_F(ToolbarKeysTest, ThePushKeyComesWithAPendingPushAndTakesItsFlagAlong) {
    EXPECT_FALSE(onScreen(item("pushKey")));
    finishARide();
    ASSERT_TRUE(onScreen(item("pushKey")));
    EXPECT_EQ(title("pushKey"), QStringLiteral("Push ▾"));
    h.view->setShowPush(false);
    click("pushKey");
    EXPECT_TRUE(h.view->showPush());

    h.sensors->discardPendingPush();
    h.scheduler.advance(1);
    EXPECT_FALSE(onScreen(item("pushKey")));
    EXPECT_FALSE(h.view->showPush());
}

TEST_F(ToolbarKeysTest, TheWorkoutKeyGivesWayToTheStopKeyAndBack) {
    EXPECT_TRUE(onScreen(item("workoutKey")));
    EXPECT_FALSE(onScreen(item("stopKey")));

    click("workoutKey");
    EXPECT_TRUE(popovers->workout()->shown());
    EXPECT_TRUE(onScreen(item("workoutPopover")));
    shoot(QStringLiteral("toolbar-workout-popover"));

    clickTitled(QStringLiteral("Ride"));
    EXPECT_TRUE(h.sensors->workoutRunning());
    EXPECT_FALSE(popovers->workout()->shown());
    EXPECT_FALSE(onScreen(item("workoutKey")));
    EXPECT_TRUE(onScreen(item("stopKey")));

    click("stopKey");
    EXPECT_TRUE(onScreen(item("stopPopover")));
    clickTitled(QStringLiteral("Finish workout"));
    EXPECT_FALSE(h.sensors->workoutRunning());
    EXPECT_FALSE(popovers->stop()->shown());
    EXPECT_TRUE(onScreen(item("workoutKey")));
}

TEST_F(ToolbarKeysTest, EachPopoverHasItsFrame) {
    layout.remove(PanelID::pace);
    h.ride({simcatalog::trainer()}, 2);
    struct Case {
        const char* key;
        const char* content;
        qreal width;
        qreal spacing;
    };
    const Case cases[] = {{"workoutKey", "workoutPopover", 260, 8},
                          {"devicesKey", "devicesPopover", 460, 10},
                          {"removedKey", "removedPopover", 220, 8},
                          {"extrasKey", "extrasPopover", 220, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        click(c.key);
        QQuickItem* content = item(c.content);
        ASSERT_TRUE(content && onScreen(content));
        EXPECT_EQ(content->width(), c.width);
        EXPECT_EQ(content->property("padding").toReal(), 14);
        EXPECT_EQ(content->property("spacing").toReal(), c.spacing);
        // A press outside closes it.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(window->width() - 20, window->height() - 20));
        QTest::qWait(40);
        EXPECT_FALSE(onScreen(content));
    }
    EXPECT_FALSE(h.view->showDevices());
    EXPECT_FALSE(popovers->workout()->shown());

    popovers->workout()->startRide();
    QTest::qWait(30);
    click("stopKey");
    QQuickItem* stop = item("stopPopover");
    ASSERT_TRUE(stop && onScreen(stop));
    EXPECT_EQ(stop->width(), 260);
    EXPECT_EQ(stop->property("spacing").toReal(), 8);
}

TEST_F(ToolbarKeysTest, ThePopoverOpensTowardsTheMiddleOfTheCanvas) {
    struct Case {
        ToolbarState place;
        bool left;   // the popover's right edge is left of the key
        bool above;  // its bottom edge is above the key
    };
    const Case cases[] = {{{0, 0, false}, false, false},
                          {{0, 0.51, false}, false, true},
                          {{0, 0.5, false}, false, false},
                          {{0.9, 0, true}, true, false},
                          {{0.5, 0, true}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.place.x << ' ' << c.place.y << ' ' << c.place.vertical);
        layout.setToolbar(c.place);
        QTest::qWait(30);
        for (const char* keyName : {"extrasKey", "devicesKey"}) {
            SCOPED_TRACE(keyName);
            click(keyName);
            QQuickItem* key = item(keyName);
            QQuickItem* content = item(keyName == std::string("extrasKey") ? "extrasPopover" : "devicesPopover");
            const QRectF keyRect = key->mapRectToScene(QRectF(0, 0, key->width(), key->height()));
            const QRectF popoverRect = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
            EXPECT_EQ(popoverRect.right() <= keyRect.left(), c.left);
            EXPECT_EQ(popoverRect.bottom() <= keyRect.top(), c.above);
            if (!c.left && c.place.vertical) {
                EXPECT_GE(popoverRect.left(), keyRect.right());
            }
            if (!c.above && !c.place.vertical) {
                EXPECT_GE(popoverRect.top(), keyRect.bottom());
            }
            if (c.left) shoot(QStringLiteral("toolbar-column-right-") + QString::fromLatin1(keyName));
            popovers->extras()->setShown(false);
            h.view->setShowDevices(false);
            QTest::qWait(30);
        }
    }
}

TEST_F(ToolbarKeysTest, TheRemovedKeyComesAndGoesWithRemovedPanels) {
    layout.remove(PanelID::cadence);
    QTest::qWait(20);
    ASSERT_TRUE(onScreen(item("removedKey")));
    click("removedKey");
    EXPECT_TRUE(onScreen(item("removedPopover")));
    clickTitled(QStringLiteral("Cadence"));
    EXPECT_TRUE(layout.removed().empty());
    EXPECT_FALSE(popovers->removed()->shown());
    EXPECT_FALSE(onScreen(item("removedKey")));
}

TEST_F(ToolbarKeysTest, TheExtrasKeyTurnsVioletWhileAPanelIsShown) {
    EXPECT_EQ(tint("extrasKey").alpha(), 0);
    click("extrasKey");
    clickTitled(QStringLiteral("Stopwatch"));
    auto* extras = qobject_cast<ExtrasStore*>(h.view->extrasObject());
    EXPECT_TRUE(extras->visible().contains(ExtraPanelID::stopwatch));
    EXPECT_TRUE(popovers->extras()->shown());
    EXPECT_EQ(tint("extrasKey").alpha(), 255);
    shoot(QStringLiteral("toolbar-extras-popover"));
}

}  // namespace
