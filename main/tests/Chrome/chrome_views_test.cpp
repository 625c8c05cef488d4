// The chrome's views driven with the mouse on the test display: the movable toolbar over a real layout
// store, the chrome key, minimised chips and the devices popover.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include "App/AdapterFallbackCentral.hpp"
#include "Chrome/ToolbarPlace.hpp"
#include "Layout/LayoutStore.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/Settings.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/mouse_drag.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

// Base of the view tests. The store and the place are built on the settings before them, so a
// change made with the mouse can be followed from the view into the layout and on into the
// settings.
struct ViewTest : QmlWindowTest {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    LayoutStore layout{settings};
    ToolbarPlace place{layout};

    void drag(QPoint from, QPoint to, int steps = 12) { mouseDrag(window.get(), from, to, steps); }

    // Reads the saved toolbar from the settings, not from the layout's memory. If nothing is
    // saved, the default empty byte array does not parse and the result is an empty object.
    QJsonObject storedToolbar() {
        return QJsonDocument::fromJson(settings.value(SettingKey<QByteArray>{LayoutStore::toolbarKey, {}})).object();
    }
};

struct ToolbarTest : ViewTest {
    void SetUp() override {
        ViewTest::SetUp();
        // The toolbar fills the window less a margin of 8, so the box can travel within that area
        // and not right up to the window's edges.
        show(R"(
            MovableToolbar {
                objectName: "toolbar"
                anchors.fill: parent
                anchors.margins: 8
                ChromeButton { title: "Workout ▾"; glyph: "▷"; tint: Theme.lime }
                ChromeButton { title: "Devices"; glyph: "◎"; tint: Theme.cyan }
                ChromeButton { title: "Customize"; glyph: "▦" }
            })");
        // The QML text cannot name a C++ member of the fixture, so the place is handed over once
        // the item exists. The frame awaited next lets the items be laid out before a test asks
        // for their positions.
        item("toolbar")->setProperty("place", QVariant::fromValue(&place));
        ASSERT_TRUE(frameDrawn(*window));
    }
    QQuickItem* box() { return item("toolbarBox"); }
};

TEST_F(ToolbarTest, StartsAsARowInTheTopLeftCorner) {
    EXPECT_EQ(box()->position(), QPointF(0, 0));
    EXPECT_GT(box()->width(), box()->height());
}

TEST_F(ToolbarTest, DraggedPastTheFarCornerStopsThereAndStoresExactlyOne) {
    // The target lies beyond where the box can follow, so its offset is cut to the room and both
    // fractions become exactly 1.
    drag(centre(item("toolbarGrip")), QPoint(995, 595));
    EXPECT_EQ(layout.toolbar(), (ToolbarState{1, 1, false}));
    EXPECT_EQ(storedToolbar(), (QJsonObject{{"x", 1}, {"y", 1}, {"vertical", false}}));
    auto* toolbar = item("toolbar");
    // A fraction of 1 has to put the box's far edges on the toolbar's own far edges, whatever size
    // the box took.
    EXPECT_DOUBLE_EQ(box()->x() + box()->width(), toolbar->width());
    EXPECT_DOUBLE_EQ(box()->y() + box()->height(), toolbar->height());

    // The grip moved along with the box, so its centre is worked out anew before dragging back.
    drag(centre(item("toolbarGrip")), QPoint(2, 2));
    EXPECT_EQ(layout.toolbar(), (ToolbarState{0, 0, false}));
    EXPECT_EQ(box()->position(), QPointF(0, 0));
}

TEST_F(ToolbarTest, ADragShorterThanTenPointsStoresNothing) {
    const QPoint grip = centre(item("toolbarGrip"));
    // The pointer travels about 7.8 points in a straight line (6 across, 5 down), which is under
    // ten.
    drag(grip, grip + QPoint(6, 5), 3);
    // Looks for the key itself: reading the toolbar would give its default state and could not
    // tell a saved default from no save.
    EXPECT_FALSE(settings.contains(LayoutStore::toolbarKey));
    EXPECT_EQ(box()->position(), QPointF(0, 0));
}

TEST_F(ToolbarTest, TheTurnKeyStandsTheRowUpKeepingItAgainstTheTrailingEdge) {
    const QPoint grip = centre(item("toolbarGrip"));
    // Keeping the grip's own y makes the drag purely sideways, so only x goes to 1 and y stays 0.
    // The rest of the test builds on that state, hence the ASSERT below.
    drag(grip, QPoint(995, grip.y()));
    ASSERT_EQ(layout.toolbar(), (ToolbarState{1, 0, false}));
    // Taken before the turn, as the box changes its size and the row's measures are needed for
    // comparison.
    const QSizeF row = box()->size();

    click(item("toolbarTurnKey"));
    EXPECT_EQ(layout.toolbar(), (ToolbarState{1, 0, true}));
    EXPECT_EQ(storedToolbar(), (QJsonObject{{"x", 1}, {"y", 0}, {"vertical", true}}));
    EXPECT_GT(box()->height(), row.height()) << "a column";
    EXPECT_LT(box()->width(), row.width());
    // The column is narrower than the row, so the same offset in points would leave a gap at the
    // right. The stored fraction of 1 is applied to the new room instead and keeps the edges
    // together.
    EXPECT_DOUBLE_EQ(box()->x() + box()->width(), item("toolbar")->width());

    // A fatal failure inside a helper ends only the helper, so the macro is needed to stop the
    // test as well. With the window at its new width the box must follow the edge without another
    // drag.
    ASSERT_NO_FATAL_FAILURE(resizeTo({800, 640})) << "the window shrinks";
    EXPECT_DOUBLE_EQ(box()->x() + box()->width(), item("toolbar")->width()) << "after the window shrinks";
}

TEST_F(ViewTest, AChromeKeyRunsItsActionOnAClickAndOnItsShortcut) {
    show(R"(
        property int runs: 0
        ChromeButton { objectName: "key"; x: 40; y: 40; title: "Save"; shortcut: "Ctrl+S"; onActivated: runs++ }
    )");
    // A shortcut fires only in an active window, so the test waits for activation before it sends
    // any key.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(item("key")));
    // The count goes from 0 to 1 on the click and from 1 to 2 on the shortcut, so each way is
    // shown to run the action by itself. Polling lets the handler run a little after the event.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("runs").toInt() == 1; })) << "the click";
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("runs").toInt() == 2; })) << "the shortcut";
    EXPECT_EQ(item("key")->findChild<QQuickItem*>("hint")->property("text").toString(), QStringLiteral("Ctrl+S"));
    // The key draws its title in capitals, so Save is looked for as SAVE.
    EXPECT_EQ(item("key")->findChild<QQuickItem*>("title")->property("text").toString(), QStringLiteral("SAVE"));
}

TEST_F(ViewTest, AHiddenChromeKeyLetsTheClickThroughToWhatLiesBeneath) {
    // Two counters tell the outcomes apart: a key that swallowed the click without acting would
    // leave both at 0, and one that still acted would raise runs.
    show(R"(
        property int below: 0
        property int runs: 0
        TapHandler { onTapped: below++ }
        ChromeButton { objectName: "key"; x: 40; y: 40; title: "Reset"; hidden: true; onActivated: runs++ }
    )");
    click(item("key"));
    EXPECT_EQ(window->property("runs").toInt(), 0);
    EXPECT_EQ(window->property("below").toInt(), 1);
}

// Puts one chip into a window that counts its signals in properties a test can read. The drop
// location starts at (-1, -1), which stands for no drop so far, and restorable is bound to
// editing, so a test can switch the chip over by setting that property on the window.
struct ChipTest : ViewTest {
    void SetUp() override {
        ViewTest::SetUp();
        show(R"(
            property int restores: 0
            property int removes: 0
            property point dropped: Qt.point(-1, -1)
            property bool editing: true
            MinimizedChip {
                objectName: "chip"; x: 100; y: 100
                glyph: "♥"; tint: Theme.magenta; title: "Heart rate"; value: "142"; unit: "bpm"
                restorable: editing
                onRestore: restores++
                onRemove: removes++
                onDragFinished: (location) => dropped = location
            })");
    }
};

TEST_F(ChipTest, AClickRestoresTheRemoveKeyRemovesOnly) {
    // Clicks near the chip's top left corner, 12 across and 10 down, so that the remove key is not
    // what gets hit.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, item("chip")->mapToScene({12, 10}).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("restores").toInt() > 0; })) << "the click restores";
    // The wait above ends at any count over 0; the exact check then catches a click that restored
    // twice.
    EXPECT_EQ(window->property("restores").toInt(), 1);
    click(item("removeKey"));
    EXPECT_EQ(window->property("removes").toInt(), 1);
    // Still 1: the click on the remove key must not also count as a click on the chip around it.
    EXPECT_EQ(window->property("restores").toInt(), 1);
}

TEST_F(ChipTest, DraggedItReportsWhereItWasDroppedAndOnlyWhileEditing) {
    const QPoint from = item("chip")->mapToScene({12, 10}).toPoint();
    drag(from, QPoint(600, 300));
    // The location is the point where the pointer let go, in window coordinates, and not the
    // chip's corner, which was 12 and 10 away from the pointer at the start.
    EXPECT_EQ(window->property("dropped").toPointF(), QPointF(600, 300));
    EXPECT_EQ(window->property("restores").toInt(), 0) << "a drag is no click";

    window->setProperty("editing", false);
    // Put back to the no-drop value, since the drag above left (600, 300) here and the next one
    // ends at the same point.
    window->setProperty("dropped", QPointF(-1, -1));
    drag(from, QPoint(600, 300));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, from);
    // Something that must not happen cannot be waited for. Working off the posted events first
    // gives a late signal its chance to arrive before the values are checked.
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_EQ(window->property("dropped").toPointF(), QPointF(-1, -1));
    EXPECT_EQ(window->property("restores").toInt(), 0);
    EXPECT_FALSE(item("removeKey")->isVisible());
}

// The devices popover over a sensor store on the simulated radio, on virtual time.
struct PopoverTest : ViewTest {
    // The clock comes first because the scheduler is built on it. The central and the store are
    // pointers so that SetUp can build them after the base class and TearDown can end the store at
    // a chosen moment.
    ManualClock clock;
    ManualScheduler scheduler{clock};
    std::unique_ptr<SimulatedCentral> central;
    std::unique_ptr<SensorStore> store;

    void SetUp() override {
        ViewTest::SetUp();
        central = std::make_unique<SimulatedCentral>(scheduler, clock);
        simcatalog::addStandardDevices(*central, false);
        central->setStreaming(false);
        store = std::make_unique<SensorStore>(*central, settings, clock, scheduler);
        // The popover does not flip showAll itself: it signals the wish, the root changes its
        // property, and the binding brings the new value back. Close requests are only counted, so
        // the popover stays on screen for the next steps.
        show(R"(
            property bool showAll: false
            property int closes: 0
            DevicesPopover {
                objectName: "popover"
                showAll: root.showAll
                onShowAllToggled: root.showAll = !root.showAll
                onCloseRequested: root.closes++
            })", 520, 420);
        item("popover")->setProperty("sensors", QVariant::fromValue<QObject*>(store.get()));
        settle();
    }
    void TearDown() override {
        // The window goes first because its popover still refers to the store. The store goes
        // before the central it was built on, which lives until the fixture is destroyed.
        window.reset();
        store.reset();
        ViewTest::TearDown();
    }
    // Virtual time passes; the views catch up: what it set off has reached them, and the device list has made
    // and placed its rows, which it does when it is laid out.
    void settle(double seconds = 1.0) {
        // Time moves first so that due work runs, then the events it posted are handled, and only
        // then is a frame awaited, which lays the list out with the new data.
        scheduler.advance(seconds);
        ASSERT_TRUE(postedEventsProcessed());
        ASSERT_TRUE(frameDrawn(*window));
    }
    // Waits until the row of `id` shows `expected` in its text `name`.
    bool rowShows(const DeviceId& id, const char* name, const QString& expected) {
        return QTest::qWaitFor([&] { return text(row(id), name) == expected; });
    }
    QString text(QQuickItem* parent, const char* name) {
        QQuickItem* found = parent ? findItem(parent, QString::fromLatin1(name)) : nullptr;
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
    QQuickItem* row(const DeviceId& id) { return findItem(window->contentItem(), QStringLiteral("device:") + id); }
    int closes() { return window->property("closes").toInt(); }
};

TEST_F(PopoverTest, AFreeDeviceConnectsAndClosesTheOwnDeviceDisconnectsAndStays) {
    // The status is compared with the store's own text, in capitals as the popover shows it, so
    // the wording can change without touching this test.
    click(item("scanKey"));
    EXPECT_EQ(text(item("popover"), "statusText"), store->status().toUpper());
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return row(simcatalog::heartStrap()) && row(simcatalog::heldStrap()); }))
        << "the scan lists both straps";
    // Checked again with an ASSERT, since the wait above only notes a failure and the lines below
    // use the row.
    ASSERT_TRUE(row(simcatalog::heartStrap()));
    EXPECT_EQ(text(row(simcatalog::heartStrap()), "label"), QStringLiteral("[ CONNECT ]"));
    // The held strap differs from the free one only by the label, which still offers a connect.
    EXPECT_EQ(text(row(simcatalog::heldStrap()), "label"), QStringLiteral("[ IN USE · CONNECT ]"));
    EXPECT_EQ(text(row(simcatalog::heartStrap()), "name"), QStringLiteral("HRM-PRO 41C2"));

    click(row(simcatalog::heartStrap()));
    EXPECT_EQ(closes(), 1) << "a connect closes the popover";
    // The strap counts as connected right after the click, before the scheduler is advanced; its
    // row is checked for the new label only after the three seconds below.
    EXPECT_TRUE(store->connectedIDs().contains(simcatalog::heartStrap()));
    // The pointer leaves the list: the row under it shows what a click would do in place of its glyph, and which
    // row that is once the list reorders depends on when the hover catches up with it.
    QTest::mouseMove(window.get(), QPoint(window->width() - 1, window->height() - 1));
    settle(3);
    EXPECT_TRUE(rowShows(simcatalog::heartStrap(), "label", QStringLiteral("[ DISCONNECT ]"))) << "the strap connects";
    // Fetched anew after the list was reordered, and checked before its position is read.
    QQuickItem* mine = row(simcatalog::heartStrap());
    ASSERT_TRUE(mine);
    EXPECT_EQ(text(mine, "label"), QStringLiteral("[ DISCONNECT ]"));
    EXPECT_EQ(text(mine, "glyph"), QStringLiteral("◆"));
    EXPECT_EQ(text(mine, "detail"), store->deviceDetailText(simcatalog::heartStrap()).toUpper());
    EXPECT_LT(mine->y(), row(simcatalog::heldStrap())->y()) << "this application's devices come first";
    EXPECT_TRUE(text(item("popover"), "statusText").startsWith(QStringLiteral("CONNECTED: ")));

    // The same row now means the opposite: a click on a connected device disconnects it.
    click(mine);
    settle();
    EXPECT_TRUE(rowShows(simcatalog::heartStrap(), "label", QStringLiteral("[ CONNECT ]"))) << "the strap disconnects";
    EXPECT_FALSE(store->connectedIDs().contains(simcatalog::heartStrap()));
    EXPECT_EQ(text(row(simcatalog::heartStrap()), "label"), QStringLiteral("[ CONNECT ]"));
    // The 1 is left over from the connect; a disconnect that closed the popover would make it 2.
    EXPECT_EQ(closes(), 1) << "a disconnect leaves the popover open";
}

TEST_F(PopoverTest, AllDevicesFlipsTheFilterAndScansAgain) {
    // The keyboard's row must be missing while the filter is on, which is the state the fixture
    // starts in.
    EXPECT_FALSE(row(simcatalog::keyboard())) << "no fitness device";
    EXPECT_TRUE(text(item("popover"), "hintLine").startsWith(QStringLiteral("SHOWING FITNESS EQUIPMENT")));
    EXPECT_FALSE(findItem(item("popover"), QStringLiteral("radioHintLine"))->isVisible()) << "simulated when asked for";
    click(item("allDevicesKey"));
    // The click reaches the root's property through the popover's signal; the key's title and the
    // hint below then follow by binding.
    EXPECT_TRUE(window->property("showAll").toBool());
    EXPECT_EQ(text(item("allDevicesKey"), "title"), QStringLiteral("ALL DEVICES · ON"));
    EXPECT_TRUE(text(item("popover"), "hintLine").startsWith(QStringLiteral("SHOWING EVERY NAMED")));
    // Both sides are read after the click, so the pill has to keep up with the scan the key
    // started.
    EXPECT_EQ(text(item("popover"), "statusText"), store->status().toUpper());
}

TEST_F(PopoverTest, TheStatusPillTakesItsColourFromTheStatusText) {
    QObject* popover = item("popover");
    const QColor red(0xFF, 0x4B, 0x4B), lime(0x7C, 0xFF, 0x3B), amber(0xFF, 0xC4, 0x2E), cyan(0x25, 0xE5, 0xFF);
    // The beginnings are close, so matching on a short stem would mix them up: Connection failed
    // is red, Connected lime and Connecting amber. Reconnected is cyan although Reconnecting is
    // amber, and a text that fits no other group, such as Lost Bike, is cyan too.
    const std::pair<const char*, QColor> cases[] = {
        {"Bluetooth unavailable (4)", red}, {"Connection failed: timeout", red}, {"Connected: Smart Bike", lime},
        {"Reconnected: Smart Bike", cyan},  {"Connecting to Bike…", amber},      {"Reconnecting to Bike…", amber},
        {"Scanning…", amber},               {"Ready", cyan},                     {"Lost Bike", cyan},
    };
    for (const auto& [status, colour] : cases) {
        SCOPED_TRACE(status);
        QVariant result;
        // A function written in QML takes and returns QVariant when called from C++, so the text
        // is wrapped and the colour unwrapped afterwards.
        ASSERT_TRUE(QMetaObject::invokeMethod(popover, "statusColorOf", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, QString::fromUtf8(status))));
        EXPECT_EQ(result.value<QColor>(), colour);
    }
}

// Started without an adapter: the popover says why its devices are simulated.
TEST_F(ViewTest, WithoutAnAdapterThePopoverSaysItsDevicesAreSimulated) {
    // These are locals, unlike in PopoverTest, so they end with the test body while the window
    // belongs to the fixture and would outlive them.
    ManualClock clock;
    ManualScheduler scheduler{clock};
    auto simulated = std::make_unique<SimulatedCentral>(scheduler, clock);
    // The devices are added while the test still owns the simulated central; after the move below
    // it can no longer reach it through this pointer.
    simcatalog::addStandardDevices(*simulated);
    simulated->setStreaming(false);
    // The factory returns a null pointer, which stands for a machine without an adapter, so the
    // simulated central is the one in use.
    AdapterFallbackCentral central(std::move(simulated), [] { return std::unique_ptr<BleCentral>(); });
    SensorStore store(central, settings, clock, scheduler);
    show(R"(
        CRTBackground { anchors.fill: parent }
        DevicesPopover { objectName: "popover"; x: 20; y: 20 })", 520, 460);
    item("popover")->setProperty("sensors", QVariant::fromValue<QObject*>(&store));
    scheduler.advance(1.0);
    QQuickItem* hint = findItem(window->contentItem(), QStringLiteral("radioHintLine"));
    ASSERT_TRUE(hint);
    // The line exists in either case; only its visibility tells whether the devices are simulated
    // for want of an adapter.
    EXPECT_TRUE(QTest::qWaitFor([&] { return hint->isVisible(); }));
    EXPECT_EQ(hint->property("text").toString(), QStringLiteral("NO BLUETOOTH ADAPTER FOUND: THESE DEVICES ARE SIMULATED."));
    ASSERT_TRUE(frameDrawn(*window));
    shoot(QStringLiteral("devices-without-adapter"));
    // Ends the window while the store is still alive, as its popover points to this local store.
    window.reset();
}

// The chrome together as a rider sees it; with PEDALWICK_SHOT_DIR set the picture is saved there.
TEST_F(ViewTest, TheChromeTogetherDrawsWithoutWarnings) {
    // Shows the variants side by side with fixed values: a hovered key without any pointer, a key
    // with a shortcut, a divider, and chips with and without restorable. The toolbar is given no
    // place here, so it has to draw without one.
    show(R"(
        CRTBackground { anchors.fill: parent }
        MovableToolbar {
            objectName: "toolbar"
            anchors.fill: parent
            anchors.margins: 16
            ChromeButton { title: "Stop ▾"; glyph: "■"; tint: Theme.hex(0xFF4B4B) }
            ChromeButton { title: "Devices · Heart, Smart"; glyph: "◎"; tint: Theme.lime; hovering: true }
            ChromeButton { title: "Customize"; glyph: "▦"; tint: Theme.magenta }
            ChromeButton { title: "Reset"; glyph: "↺" }
            ChromeButton { title: "Extras ▾"; glyph: "✎" }
            ChromeButton { title: "Save"; shortcut: "Ctrl+S" }
            ToolbarDivider {}
            ChromeButton { title: "Quit"; glyph: "✕"; tint: Theme.hex(0xFF4B4B) }
        }
        Row {
            x: 16; y: parent.height - height - 16; spacing: 6
            MinimizedChip { glyph: "♥"; tint: Theme.magenta; title: "Heart rate"; value: "142"; unit: "bpm"; restorable: true }
            MinimizedChip { glyph: "↻"; tint: Theme.amber; title: "Cadence"; value: "88"; unit: "rpm" }
            MinimizedChip { glyph: "⚡"; tint: Theme.lime; title: "Power"; value: "215"; unit: "" }
        }
        MinimizedChip { x: 700; y: 420; glyph: "⛰"; tint: Theme.cyan; title: "Incline"; value: "2.5"; unit: "%"; restorable: true }
        Wordmark { x: 700; y: 520; size: 21 }
    )", 1280, 800);
    // The picture is taken only after a frame has been drawn, since before that there is nothing
    // to save.
    ASSERT_TRUE(frameDrawn(*window));
    shoot(QStringLiteral("chrome"));
}

}  // namespace
