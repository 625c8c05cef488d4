// The chrome's views driven with the mouse on the test display: the movable toolbar over a real layout
// store, the chrome key, minimised chips and the devices popover.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QImage>
#include <QTest>
#include <memory>

#include "Chrome/ToolbarPlace.hpp"
#include "Layout/LayoutStore.hpp"
#include "SensorStore/DeviceListModel.hpp"
#include "Support/Settings.hpp"
#include "Window/QmlModule.hpp"
#include "Window/qml_warnings.hpp"

namespace {

struct ViewTest : ::testing::Test {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    LayoutStore layout{settings};
    ToolbarPlace place{layout};
    QQmlEngine engine;
    std::unique_ptr<QmlWarnings> warnings;
    std::unique_ptr<QQuickWindow> window;

    void SetUp() override {
        prepareQmlEngine(engine);
        warnings = std::make_unique<QmlWarnings>(engine);
    }
    void TearDown() override {
        window.reset();
        QTest::qWait(10);
        EXPECT_EQ(warnings->all(), QStringList());
    }

    void show(const QByteArray& content, int width = 1000, int height = 600) {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Pedalwick\nWindow { width: " + QByteArray::number(width) +
                              "; height: " + QByteArray::number(height) + "; visible: true; color: Theme.voidColor\n" +
                              content + "\n}",
                          QUrl(QStringLiteral("qrc:/Pedalwick/test.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // By object name through the visual tree: a list view's delegates are its items' children but no QObject
    // children of anything, so findChild alone misses them.
    static QQuickItem* findItem(QQuickItem* root, const QString& name) {
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = findItem(child, name)) return found;
        }
        return nullptr;
    }
    QQuickItem* item(const char* name) {
        QQuickItem* found = findItem(window->contentItem(), QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QPoint centre(QQuickItem* it) { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }

    // A mouse drag in small steps, as a hand makes it.
    void drag(QPoint from, QPoint to, int steps = 12) {
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(window.get(), from + (to - from) * i / steps);
            QTest::qWait(5);
        }
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, to);
        QTest::qWait(20);
    }

    QJsonObject storedToolbar() {
        return QJsonDocument::fromJson(settings.value(SettingKey<QByteArray>{LayoutStore::toolbarKey, {}})).object();
    }
};

struct ToolbarTest : ViewTest {
    void SetUp() override {
        ViewTest::SetUp();
        show(R"(
            MovableToolbar {
                objectName: "toolbar"
                anchors.fill: parent
                anchors.margins: 8
                ChromeButton { title: "Workout ▾"; glyph: "▷"; tint: Theme.lime }
                ChromeButton { title: "Devices"; glyph: "◎"; tint: Theme.cyan }
                ChromeButton { title: "Customize"; glyph: "▦" }
            })");
        item("toolbar")->setProperty("place", QVariant::fromValue(&place));
        QTest::qWait(20);
    }
    QQuickItem* box() { return item("toolbarBox"); }
};

TEST_F(ToolbarTest, StartsAsARowInTheTopLeftCorner) {
    EXPECT_EQ(box()->position(), QPointF(0, 0));
    EXPECT_GT(box()->width(), box()->height());
}

TEST_F(ToolbarTest, DraggedPastTheFarCornerStopsThereAndStoresExactlyOne) {
    drag(centre(item("toolbarGrip")), QPoint(995, 595));
    EXPECT_EQ(layout.toolbar(), (ToolbarState{1, 1, false}));
    EXPECT_EQ(storedToolbar(), (QJsonObject{{"x", 1}, {"y", 1}, {"vertical", false}}));
    auto* toolbar = item("toolbar");
    EXPECT_DOUBLE_EQ(box()->x() + box()->width(), toolbar->width());
    EXPECT_DOUBLE_EQ(box()->y() + box()->height(), toolbar->height());

    drag(centre(item("toolbarGrip")), QPoint(2, 2));
    EXPECT_EQ(layout.toolbar(), (ToolbarState{0, 0, false}));
    EXPECT_EQ(box()->position(), QPointF(0, 0));
}

TEST_F(ToolbarTest, ADragShorterThanTenPointsStoresNothing) {
    const QPoint grip = centre(item("toolbarGrip"));
    drag(grip, grip + QPoint(6, 5), 3);
    EXPECT_FALSE(settings.contains(LayoutStore::toolbarKey));
    EXPECT_EQ(box()->position(), QPointF(0, 0));
}

TEST_F(ToolbarTest, TheTurnKeyStandsTheRowUpKeepingItAgainstTheTrailingEdge) {
    const QPoint grip = centre(item("toolbarGrip"));
    drag(grip, QPoint(995, grip.y()));
    ASSERT_EQ(layout.toolbar(), (ToolbarState{1, 0, false}));
    const QSizeF row = box()->size();

    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(item("toolbarTurnKey")));
    QTest::qWait(20);
    EXPECT_EQ(layout.toolbar(), (ToolbarState{1, 0, true}));
    EXPECT_EQ(storedToolbar(), (QJsonObject{{"x", 1}, {"y", 0}, {"vertical", true}}));
    EXPECT_GT(box()->height(), row.height()) << "a column";
    EXPECT_LT(box()->width(), row.width());
    EXPECT_DOUBLE_EQ(box()->x() + box()->width(), item("toolbar")->width());

    window->resize(800, 640);
    QTest::qWait(20);
    EXPECT_DOUBLE_EQ(box()->x() + box()->width(), item("toolbar")->width()) << "after the window shrinks";
}

TEST_F(ViewTest, AChromeKeyRunsItsActionOnAClickAndOnItsShortcut) {
    show(R"(
        property int runs: 0
        ChromeButton { objectName: "key"; x: 40; y: 40; title: "Save"; shortcut: "Ctrl+S"; onActivated: runs++ }
    )");
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(item("key")));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window->property("runs").toInt(), 2);
    EXPECT_EQ(item("key")->findChild<QQuickItem*>("hint")->property("text").toString(), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(item("key")->findChild<QQuickItem*>("title")->property("text").toString(), QStringLiteral("SAVE"));
}

TEST_F(ViewTest, AHiddenChromeKeyLetsTheClickThroughToWhatLiesBeneath) {
    show(R"(
        property int below: 0
        property int runs: 0
        TapHandler { onTapped: below++ }
        ChromeButton { objectName: "key"; x: 40; y: 40; title: "Reset"; hidden: true; onActivated: runs++ }
    )");
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(item("key")));
    QTest::qWait(20);
    EXPECT_EQ(window->property("runs").toInt(), 0);
    EXPECT_EQ(window->property("below").toInt(), 1);
}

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
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, item("chip")->mapToScene({12, 10}).toPoint());
    QTest::qWait(20);
    EXPECT_EQ(window->property("restores").toInt(), 1);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(item("removeKey")));
    QTest::qWait(20);
    EXPECT_EQ(window->property("removes").toInt(), 1);
    EXPECT_EQ(window->property("restores").toInt(), 1);
}

TEST_F(ChipTest, DraggedItReportsWhereItWasDroppedAndOnlyWhileEditing) {
    const QPoint from = item("chip")->mapToScene({12, 10}).toPoint();
    drag(from, QPoint(600, 300));
    EXPECT_EQ(window->property("dropped").toPointF(), QPointF(600, 300));
    EXPECT_EQ(window->property("restores").toInt(), 0) << "a drag is no click";

    window->setProperty("editing", false);
    window->setProperty("dropped", QPointF(-1, -1));
    drag(from, QPoint(600, 300));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, from);
    EXPECT_EQ(window->property("dropped").toPointF(), QPointF(-1, -1));
    EXPECT_EQ(window->property("restores").toInt(), 0);
    EXPECT_FALSE(item("removeKey")->isVisible());
}

// The store's device list model, filled as the store fills it.
std::unique_ptr<DeviceListModel> deviceModel(std::vector<DeviceListModel::Row> rows) {
    auto model = std::make_unique<DeviceListModel>();
    model->update(rows);
    return model;
}

struct PopoverTest : ViewTest {
    void SetUp() override {
        ViewTest::SetUp();
        show(R"(
            property var requests: []
            DevicesPopover {
                objectName: "popover"
                status: "Ready"
                deviceCount: 3
                onConnectRequested: (id) => requests = requests.concat(["connect " + id])
                onDisconnectRequested: (id) => requests = requests.concat(["disconnect " + id])
                onScanRequested: requests = requests.concat(["scan"])
                onShowAllToggled: { showAll = !showAll; requests = requests.concat(["all"]) }
            })", 520, 400);
        item("popover")->setProperty("devices", QVariant::fromValue<QObject*>(model.get()));
        QTest::qWait(50);
    }
    std::unique_ptr<DeviceListModel> model = deviceModel({{"hr", "Heart Strap", DeviceLink::Mine, "Polar · H10 · fw 3.1"},
                                                          {"bike", "Smart Bike", DeviceLink::HeldByOther, "Wahoo"},
                                                          {"pod", "Foot Pod", DeviceLink::Available, ""}});
    QStringList requests() { return window->property("requests").toStringList(); }
    QString text(QQuickItem* parent, const char* name) {
        auto* found = parent->findChild<QQuickItem*>(QString::fromLatin1(name));
        return found ? found->property("text").toString() : QStringLiteral("<none>");
    }
};

TEST_F(PopoverTest, RowsConnectAndDisconnectTheirDevices) {
    QTest::qWait(50);
    QQuickItem* mine = item("device:hr");
    QQuickItem* other = item("device:bike");
    QQuickItem* free = item("device:pod");
    ASSERT_TRUE(mine && other && free);
    EXPECT_EQ(text(mine, "label"), QStringLiteral("[ DISCONNECT ]"));
    EXPECT_EQ(text(mine, "detail"), QStringLiteral("POLAR · H10 · FW 3.1"));
    EXPECT_EQ(text(other, "label"), QStringLiteral("[ IN USE · CONNECT ]"));
    EXPECT_EQ(text(other, "detail"), QString()) << "only this application's devices show details";
    EXPECT_EQ(text(free, "glyph"), QStringLiteral("·"));

    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(free));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(mine));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(item("scanKey")));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(item("allDevicesKey")));
    QTest::qWait(20);
    EXPECT_EQ(requests(), (QStringList{"connect pod", "disconnect hr", "scan", "all"}));
    EXPECT_TRUE(text(item("popover"), "hintLine").startsWith(QStringLiteral("SHOWING EVERY NAMED")));
    EXPECT_EQ(item("allDevicesKey")->findChild<QQuickItem*>("title")->property("text").toString(),
              QStringLiteral("ALL DEVICES · ON"));
}

TEST_F(PopoverTest, TheStatusPillTakesItsColourFromTheStatusText) {
    QObject* popover = item("popover");
    const QColor red(0xFF, 0x4B, 0x4B), lime(0x7C, 0xFF, 0x3B), amber(0xFF, 0xC4, 0x2E), cyan(0x25, 0xE5, 0xFF);
    const std::pair<const char*, QColor> cases[] = {
        {"Bluetooth unavailable (4)", red}, {"Connection failed: timeout", red}, {"Connected: Smart Bike", lime},
        {"Reconnected: Smart Bike", cyan},  {"Connecting to Bike…", amber},      {"Reconnecting to Bike…", amber},
        {"Scanning…", amber},               {"Ready", cyan},                     {"Lost Bike", cyan},
    };
    for (const auto& [status, colour] : cases) {
        SCOPED_TRACE(status);
        popover->setProperty("status", QString::fromUtf8(status));
        EXPECT_EQ(popover->property("statusColor").value<QColor>(), colour);
    }
    EXPECT_EQ(text(item("popover"), "statusText"), QStringLiteral("LOST BIKE"));
}

// The chrome together as a rider sees it; with PEDALWICK_SHOT_DIR set the picture is saved there.
TEST_F(ViewTest, TheChromeTogetherDrawsWithoutWarnings) {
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
        Rectangle {
            x: 120; y: 90; width: devices.width; height: devices.height; color: Theme.voidColor
            DevicesPopover {
                id: devices
                objectName: "popover"
                status: "Connected: Smart Bike"
                deviceCount: 5
            }
        }
        Wordmark { x: 700; y: 520; size: 21 }
    )", 1280, 800);
    const auto model = deviceModel({{"hr", "Heart Strap 2", DeviceLink::Mine, "Polar · H10 · fw 3.1.1"},
                                    {"bike", "Smart Bike", DeviceLink::Mine, "Wahoo · KICKR"},
                                    {"pod", "Stryd", DeviceLink::HeldByOther, ""},
                                    {"a", "Cadence 44", DeviceLink::Available, ""},
                                    {"b", "Unnamed device", DeviceLink::Available, ""}});
    item("popover")->setProperty("devices", QVariant::fromValue<QObject*>(model.get()));
    QTest::qWait(200);
    const QImage shot = window->grabWindow();
    EXPECT_FALSE(shot.isNull());
    const QByteArray dir = qgetenv("PEDALWICK_SHOT_DIR");
    if (!dir.isEmpty()) shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/chrome.png"));
    window.reset();
}

}  // namespace
