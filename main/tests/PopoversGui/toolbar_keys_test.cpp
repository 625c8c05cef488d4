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
#include "support/barrier.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

// The five names that end each expected order in TheKeysStandInTheirOrderInEachState. The divider
// is listed with the keys because keyOrder() names every visible child of the controls.
const QStringList accountGroup{QStringLiteral("toolbarDivider"), QStringLiteral("accountKey"),
                               QStringLiteral("feedbackKey"), QStringLiteral("logKey"), QStringLiteral("quitKey")};

// Tests change state through the harness, the layout or a click, then look up QML items by
// objectName to see what the toolbar made of it. Member order matters: `h` must be built first,
// since `layout` and `popovers` are taken from its view.
struct ToolbarKeysTest : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};
    LayoutStore& layout = h.view->layout();
    // The cast gives null when the view hands out an object of another type, which SetUp checks
    // before any test uses the pointer.
    ToolbarPopovers* popovers = qobject_cast<ToolbarPopovers*>(h.view->popoversObject());

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use `popovers`
        // without checking it again.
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
        ASSERT_TRUE(frameDrawn(*window));
    }

    using QmlWindowTest::click;
    using QmlWindowTest::item;
    // Declaring `item` and `click` in this struct hides the base's overloads of the same names,
    // which is why the two using lines above are needed.
    QQuickItem* item(const char* name) { return item(QString::fromLatin1(name)); }
    // isVisible() already reflects hidden ancestors, but opacity() is the item's own value, so a
    // fully faded parent is found only by walking up. For a null item the loop never runs and the
    // answer is true, so a lookup that may fail needs its own check, as in clickItem.
    static bool onScreen(QQuickItem* i) {
        for (; i; i = i->parentItem()) {
            if (!i->isVisible() || i->opacity() == 0) return false;
        }
        return true;
    }
    // The keys on screen, in the order the toolbar lays them out: along the row, or down the column.
    QStringList keyOrder() {
        QQuickItem* controls = item("toolbarControls");
        if (!controls) return {};
        controls->ensurePolished();  // keys that just came lay out on the grid's next polish
        std::vector<QQuickItem*> shown;
        for (QQuickItem* child : controls->childItems()) {
            if (child->isVisible()) shown.push_back(child);
        }
        // Read afresh on each call, so after setToolbar() turns the toolbar the same function
        // sorts by y instead of x.
        const bool vertical = layout.toolbar().vertical;
        // childItems() promises nothing about places on screen, so the position decides. The
        // stable sort leaves keys with equal coordinates in their child order.
        std::stable_sort(shown.begin(), shown.end(), [vertical](QQuickItem* a, QQuickItem* b) {
            return vertical ? a->y() < b->y() : a->x() < b->x();
        });
        QStringList names;
        for (QQuickItem* key : shown) names << key->objectName();
        return names;
    }
    // The keys' order once it is `expected` (a key's width follows its title at the next frame, and the keys'
    // places follow the widths), or as it stands when it has not come to that in time.
    QStringList keyOrderOnceItIs(const QStringList& expected) {
        (void)QTest::qWaitFor([&] { return keyOrder() == expected; });
        // The result of the wait is dropped and the order read once more, so a failing EXPECT_EQ
        // prints the order that was really there instead of a bare false.
        return keyOrder();
    }
    // The item must exist but need not be on screen: the key's properties can be read while it is
    // hidden.
    QString title(const char* key) { return item(key)->property("title").toString(); }
    QColor tint(const char* key) { return item(key)->property("tint").value<QColor>(); }
    // Searches depth first, a parent before its children, and returns the first match on screen.
    // Asking for a valid `hint` property keeps out items that have the same title but are not
    // keys, since property() gives an invalid value for a name the item lacks.
    QQuickItem* keyTitled(const QString& text, QQuickItem* root) {
        if (root->property("hint").isValid() && root->property("title").toString() == text && onScreen(root))
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = keyTitled(text, child)) return found;
        }
        return nullptr;
    }
    // A click on `target` where the toolbar has laid it out.
    void clickItem(QQuickItem* target) {
        // A failed ASSERT returns from this helper only. The failure is recorded, but the calling
        // test goes on with its next line.
        ASSERT_TRUE(target);
        ASSERT_TRUE(onScreen(target)) << target->objectName().toStdString();
        // Waits for a frame so that the click goes to the place the target has after the latest
        // state change, not before it.
        ASSERT_TRUE(frameDrawn(*window));
        click(target);
    }
    void click(const char* key) { clickItem(item(key)); }
    void clickTitled(const QString& text) {
        // Filled in by the lambda on each poll, so after the wait it holds the key found last.
        // Polling is needed because a popover's keys may appear some frames after the click that
        // opens it.
        QQuickItem* key = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (key = keyTitled(text, window->contentItem())) != nullptr; }))
            << text.toStdString();
        clickItem(key);
    }
    // A ride long enough to keep, stopped: it becomes the pending push.
    void finishARide() {
        // Connects the trainer only when it is not connected yet, so the helper can also follow a
        // test that has already done so.
        if (!h.sensors->connectedIDs().contains(simcatalog::trainer())) h.ride({simcatalog::trainer()}, 2);
        popovers->workout()->startRide();
        h.scheduler.advance(120);
        h.sensors->stopWorkout();
        // Lets the work scheduled by the stop run before the pending push is checked.
        h.scheduler.advance(1);
        ASSERT_TRUE(h.sensors->hasPendingPush());
    }
};

// Four states are visited in one window: idle, customizing, pending push and riding. Each stretch
// has to undo what it set up, or its extra keys would turn up in the next expected list.
TEST_F(ToolbarKeysTest, TheKeysStandInTheirOrderInEachState) {
    const QStringList training{QStringLiteral("devicesKey"), QStringLiteral("customizeKey")};
    const QStringList idle = QStringList{QStringLiteral("workoutKey")} + training +
                             QStringList{QStringLiteral("extrasKey"), QStringLiteral("overlayKey")} + accountGroup;
    EXPECT_EQ(keyOrderOnceItIs(idle), idle);
    // No key shows a shortcut hint.
    for (const QString& name : idle) {
        if (name != QStringLiteral("toolbarDivider")) {
            EXPECT_EQ(item(name.toLatin1().constData())->property("hint").toString(), QString()) << name.toStdString();
        }
    }
    shoot(QStringLiteral("toolbar-row-idle"));

    // Two separate causes bring two keys: editing shows resetKey, and a removed panel shows
    // removedKey. Both stand between customizeKey and extrasKey, so the list grows from ten names
    // to twelve.
    layout.setCustomizing(true);
    layout.remove(PanelID::power);
    const QStringList customizing = QStringList{QStringLiteral("workoutKey")} + training +
                                    QStringList{QStringLiteral("resetKey"), QStringLiteral("removedKey"),
                                                QStringLiteral("extrasKey"), QStringLiteral("overlayKey")} +
                                    accountGroup;
    EXPECT_EQ(keyOrderOnceItIs(customizing), customizing);
    shoot(QStringLiteral("toolbar-row-customizing"));
    // The same list is expected again, now read from top to bottom, as keyOrder() follows the
    // toolbar's direction.
    layout.setToolbar({0, 0, true});
    EXPECT_EQ(keyOrderOnceItIs(customizing), customizing);
    // The divider spans the column.
    EXPECT_GE(item("toolbarDivider")->width(), item("workoutKey")->width());
    // In a column the divider lies flat: at least as wide as a key and exactly 6 high.
    EXPECT_EQ(item("toolbarDivider")->height(), 6);
    shoot(QStringLiteral("toolbar-column-customizing"));
    // Back to a row with no editing and no removed panel, so that only pushKey is new in the next
    // list.
    layout.setToolbar({0, 0, false});
    layout.setCustomizing(false);
    layout.restore(PanelID::power);

    finishARide();
    const QStringList pendingPush = QStringList{QStringLiteral("workoutKey")} + training +
                                    QStringList{QStringLiteral("extrasKey"), QStringLiteral("overlayKey"),
                                                QStringLiteral("pushKey")} +
                                    accountGroup;
    EXPECT_EQ(keyOrderOnceItIs(pendingPush), pendingPush);
    shoot(QStringLiteral("toolbar-row-pending-push"));

    // With a push still pending, the start goes through the confirmation, and the ride runs once
    // that is answered. The riding list has no pushKey, so the pending push must be gone by then,
    // and stopKey takes the place of workoutKey.
    popovers->workout()->startRide();
    popovers->startConfirmation()->choose(1);  // start without pushing
    ASSERT_TRUE(h.sensors->workoutRunning());
    const QStringList riding = QStringList{QStringLiteral("stopKey")} + training +
                               QStringList{QStringLiteral("extrasKey"), QStringLiteral("overlayKey")} + accountGroup;
    EXPECT_EQ(keyOrderOnceItIs(riding), riding);
}

TEST_F(ToolbarKeysTest, TheDevicesKeyNamesTheConnectedDevicesInLime) {
    // The Overlay key is cyan and the Workout key lime.
    const QColor cyan = tint("overlayKey");
    const QColor lime = tint("workoutKey");
    EXPECT_EQ(title("devicesKey"), QStringLiteral("Devices"));
    EXPECT_EQ(tint("devicesKey"), cyan);

    h.sensors->scan();
    h.scheduler.advance(3);
    // The count comes from the simulated scan, so the expected title follows it: with four devices
    // found it would be "Devices (4)". Found but unconnected devices leave the key cyan.
    const qsizetype found = h.sensors->peripherals().size();
    ASSERT_GT(found, 1);
    EXPECT_EQ(title("devicesKey"), QStringLiteral("Devices (%1)").arg(found));
    EXPECT_EQ(tint("devicesKey"), cyan);

    // Once a device is connected, the title changes from a count in brackets to text after a dot,
    // and the tint turns lime.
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout.customizing(); }));
    layout.remove(PanelID::cadence);
    layout.remove(PanelID::heartRate);
    // Waits for the two tints to agree; the EXPECT_EQ that follows repeats the check so that a
    // failure prints both colours.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tint("customizeKey") == tint("removedKey"); }));
    EXPECT_EQ(tint("customizeKey"), tint("removedKey"));  // magenta
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(item("resetKey")); }));

    // Moves a panel and the toolbar away from their defaults. With the two removed panels, the
    // reset then has something to undo in each part of the layout: panels, removed list and
    // toolbar.
    layout.setPanel(PanelID::power, PanelState{0.9, 0.9, 1.5, 1.5, true, 0.2, 0.3});
    layout.setToolbar({0.3, 0.2, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(item("removedKey")); }));
    // Opens the Removed popover before the reset, which empties the removed list and so takes away
    // the key this popover belongs to.
    click("removedKey");
    ASSERT_TRUE(QTest::qWaitFor([&] { return popovers->removed()->shown(); }));

    click("resetKey");
    // Waits with ASSERT because the checks after it read the layout at once and mean nothing until
    // the reset has happened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return layout.panels() == LayoutStore::defaults(); })) << "the layout is not reset";
    EXPECT_EQ(layout.panels(), LayoutStore::defaults());
    EXPECT_TRUE(layout.removed().empty());
    EXPECT_EQ(layout.toolbar(), LayoutStore::defaultToolbar());
    EXPECT_TRUE(layout.customizing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onScreen(item("removedKey")); })) << "the Removed key stays";
    // Its popover left with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popovers->removed()->shown(); })) << "its popover stays open";

    // A second click ends editing. The key then has a fully transparent tint, and resetKey leaves
    // with the editing state.
    click("customizeKey");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !layout.customizing(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tint("customizeKey").alpha() == 0; }));
    EXPECT_EQ(tint("customizeKey").alpha(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onScreen(item("resetKey")); }));
}

TEST_F(ToolbarKeysTest, OverlayLogFeedbackAndAccountKeysReachTheirTargets) {
    // Two devices, so that the joined list in the feedback call is tested with its separator.
    h.ride({simcatalog::heartStrap(), simcatalog::trainer()});
    const QStringList names = h.sensors->connectedDeviceNames();
    ASSERT_EQ(names.size(), 2);
    // Counted before the click, because connecting devices may already have recorded calls; only a
    // longer list shows that the click did something.
    const std::size_t callsBefore = h.services.calls.size();
    click("feedbackKey");
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.services.calls.size() > callsBefore; })) << "no feedback sent";
    EXPECT_EQ(h.services.calls.back(), "feedback: " + names.join(QStringLiteral(", ")).toStdString());

    QSignalSpy exports(h.view.get(), &ContentView::exportLogRequested);
    click("logKey");
    EXPECT_TRUE(QTest::qWaitFor([&] { return exports.count() > 0; })) << "no log exported";
    // The wait ends at the first signal. Working off the posted events gives a second one time to
    // arrive, so the count of exactly 1 means something.
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_EQ(exports.count(), 1);

    EXPECT_EQ(title("accountKey"), QStringLiteral("Account"));
    EXPECT_EQ(tint("accountKey").alpha(), 0);
    h.account.signIn(QStringLiteral("rider@example.org"));
    EXPECT_EQ(title("accountKey"), QStringLiteral("Account · rider"));
    EXPECT_EQ(tint("accountKey"), tint("workoutKey"));  // lime
    // Signing in without an address drops the suffix but keeps the lime tint, so the tint tells
    // that someone is signed in and the title tells who.
    h.account.signIn(QString());
    EXPECT_EQ(title("accountKey"), QStringLiteral("Account"));
    EXPECT_EQ(tint("accountKey"), tint("workoutKey"));
    click("accountKey");
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.view->showAccount(); }));

    click("overlayKey");
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.view->transparent(); }));
    EXPECT_EQ(h.services.calls.back(), "overlay on");
}

TEST_F(ToolbarKeysTest, QuitAsksWhileAWorkoutRunsAndEndsAtOnceOtherwise) {
    h.view->appeared();
    // Sets the harness's own flag; no ride is started through the sensors here.
    h.workout.running = true;
    click("quitKey");
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.view->quitConfirmation()->asking(); }));
    // Gives an unwanted end time to arrive, so the empty `ends` below shows that the key really
    // waits for an answer.
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_TRUE(h.ends.empty());
    h.view->quitConfirmation()->choose(2);  // cancel
    EXPECT_TRUE(h.ends.empty());

    h.workout.running = false;
    click("quitKey");
    // Waits for two entries because the end is recorded in two steps; the comparison below also
    // fixes their order and allows no third.
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.ends.size() >= 2; })) << "the application does not end";
    EXPECT_FALSE(h.view->quitConfirmation()->asking());
    EXPECT_EQ(h.ends, (std::vector<std::string>{"will terminate", "terminate"}));
}

TEST_F(ToolbarKeysTest, ThePushKeyComesWithAPendingPushAndTakesItsFlagAlong) {
    EXPECT_FALSE(onScreen(item("pushKey")));
    finishARide();
    ASSERT_TRUE(onScreen(item("pushKey")));
    EXPECT_EQ(title("pushKey"), QStringLiteral("Push ▾"));
    // Cleared first, so that a flag already set when the ride finished cannot pass for the effect
    // of the click.
    h.view->setShowPush(false);
    click("pushKey");
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.view->showPush(); }));

    // Discarding the push must take back both the key and the flag; a flag left on would outlive
    // the key its popover belongs to.
    h.sensors->discardPendingPush();
    h.scheduler.advance(1);
    EXPECT_FALSE(onScreen(item("pushKey")));
    EXPECT_FALSE(h.view->showPush());
}

TEST_F(ToolbarKeysTest, TheWorkoutKeyGivesWayToTheStopKeyAndBack) {
    EXPECT_TRUE(onScreen(item("workoutKey")));
    EXPECT_FALSE(onScreen(item("stopKey")));

    click("workoutKey");
    // The popover's state and its item on screen are waited for separately, as the item may follow
    // the state some frames later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popovers->workout()->shown(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(item("workoutPopover")); }));
    shoot(QStringLiteral("toolbar-workout-popover"));

    // This key is inside the popover, so it is found by its title. Starting the ride has to close
    // the popover and swap workoutKey for stopKey.
    clickTitled(QStringLiteral("Ride"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.sensors->workoutRunning(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popovers->workout()->shown(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onScreen(item("workoutKey")); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(item("stopKey")); }));

    click("stopKey");
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(item("stopPopover")); }));
    clickTitled(QStringLiteral("Finish workout"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.sensors->workoutRunning(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popovers->stop()->shown(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(item("workoutKey")); }));
}

TEST_F(ToolbarKeysTest, EachPopoverHasItsFrame) {
    // Without a removed panel there is no removedKey to click in the loop below.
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
        // Looked up after the click and checked for null before onScreen(), which would answer
        // true for a missing item.
        QQuickItem* content = item(c.content);
        ASSERT_TRUE(content && QTest::qWaitFor([&] { return onScreen(content); }));
        EXPECT_EQ(content->width(), c.width);
        EXPECT_EQ(content->property("padding").toReal(), 14);
        EXPECT_EQ(content->property("spacing").toReal(), c.spacing);
        // A press outside closes it.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(window->width() - 20, window->height() - 20));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !onScreen(content); })) << "a press outside leaves it open";
    }
    // The press outside must also reset the flags behind the popovers, not merely hide their
    // items.
    EXPECT_FALSE(h.view->showDevices());
    EXPECT_FALSE(popovers->workout()->shown());

    // The stop popover stands apart from the table because its key is on screen only while a
    // workout runs.
    popovers->workout()->startRide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(item("stopKey")); }));
    click("stopKey");
    QQuickItem* stop = item("stopPopover");
    ASSERT_TRUE(stop && QTest::qWaitFor([&] { return onScreen(stop); }));
    EXPECT_EQ(stop->width(), 260);
    EXPECT_EQ(stop->property("spacing").toReal(), 8);
}

TEST_F(ToolbarKeysTest, ThePopoverOpensTowardsTheMiddleOfTheCanvas) {
    struct Case {
        ToolbarState place;
        bool left;   // the popover's right edge is left of the key
        bool above;  // its bottom edge is above the key
    };
    // A row opens down or up by its y, a column right or left by its x. The middle itself counts
    // as the near half: y 0.5 still opens down and 0.51 opens up, while a column at x 0.5 opens
    // right and at 0.9 left.
    const Case cases[] = {{{0, 0, false}, false, false},
                          {{0, 0.51, false}, false, true},
                          {{0, 0.5, false}, false, false},
                          {{0.9, 0, true}, true, false},
                          {{0.5, 0, true}, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.place.x << ' ' << c.place.y << ' ' << c.place.vertical);
        layout.setToolbar(c.place);
        for (const char* keyName : {"extrasKey", "devicesKey"}) {
            SCOPED_TRACE(keyName);
            click(keyName);
            QQuickItem* key = item(keyName);
            // The std::string makes this a comparison of text; two plain `const char*` would be
            // compared by address.
            QQuickItem* content = item(keyName == std::string("extrasKey") ? "extrasPopover" : "devicesPopover");
            ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(content); }));
            ASSERT_TRUE(frameDrawn(*window));  // the popover laid out where it opened
            // Key and popover have different parents, so both rectangles are mapped to the scene
            // before their edges are compared.
            const QRectF keyRect = key->mapRectToScene(QRectF(0, 0, key->width(), key->height()));
            const QRectF popoverRect = content->mapRectToScene(QRectF(0, 0, content->width(), content->height()));
            EXPECT_EQ(popoverRect.right() <= keyRect.left(), c.left);
            EXPECT_EQ(popoverRect.bottom() <= keyRect.top(), c.above);
            // `left` being false only says that the popover is not wholly left of the key, which
            // an overlap would satisfy too. This check demands that it lies fully to the right;
            // the next one does the same for below.
            if (!c.left && c.place.vertical) {
                EXPECT_GE(popoverRect.left(), keyRect.right());
            }
            if (!c.above && !c.place.vertical) {
                EXPECT_GE(popoverRect.top(), keyRect.bottom());
            }
            if (c.left) shoot(QStringLiteral("toolbar-column-right-") + QString::fromLatin1(keyName));
            // Closes both, whichever was opened, and waits until the popover is gone, so that the
            // next click opens one from a closed state.
            popovers->extras()->setShown(false);
            h.view->setShowDevices(false);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !onScreen(content); }));
        }
    }
}

TEST_F(ToolbarKeysTest, TheRemovedKeyComesAndGoesWithRemovedPanels) {
    layout.remove(PanelID::cadence);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(item("removedKey")); }));
    click("removedKey");
    EXPECT_TRUE(QTest::qWaitFor([&] { return onScreen(item("removedPopover")); }));
    // Choosing the panel in the popover restores it. As it was the only one removed, the list is
    // empty again, and both the popover and its key leave.
    clickTitled(QStringLiteral("Cadence"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layout.removed().empty(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popovers->removed()->shown(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !onScreen(item("removedKey")); }));
}

TEST_F(ToolbarKeysTest, TheExtrasKeyTurnsVioletWhileAPanelIsShown) {
    EXPECT_EQ(tint("extrasKey").alpha(), 0);
    click("extrasKey");
    clickTitled(QStringLiteral("Stopwatch"));
    auto* extras = qobject_cast<ExtrasStore*>(h.view->extrasObject());
    EXPECT_TRUE(QTest::qWaitFor([&] { return extras->visible().contains(ExtraPanelID::stopwatch); }));
    // Works off the posted events first, so that a late close would be seen: unlike the Removed
    // popover, this one stays open after a choice.
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_TRUE(popovers->extras()->shown());
    // Waits for the full 255, not just for some tint, so a half-transparent colour on the way does
    // not count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tint("extrasKey").alpha() == 255; }));
    EXPECT_EQ(tint("extrasKey").alpha(), 255);
    shoot(QStringLiteral("toolbar-extras-popover"));
}

}  // namespace
