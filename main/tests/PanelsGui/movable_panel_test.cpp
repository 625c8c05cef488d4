// The movable frame driven with the pointer and with touches on a harness window whose layout store is a
// list of writes: gestures write exactly once when they end, never while they run or when cancelled; the
// title-bar chips take their own clicks; the drawn box is what is reported for overlay click-through.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QPointingDevice>
#include <QQuickItem>
#include <QTest>
#include <cmath>

#include "Panels/PanelFrameMath.hpp"
#include "Panels/PanelGeometry.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

namespace pg = panel_geometry;


// The frame's signals are noted in `calls`; `frames` stands in for the main window's frame collection.
const char* movableHarness = R"(
import QtQuick
import Pedalwick
Window {
    width: 800; height: 600; visible: true
    property var writes: []
    property var calls: []
    property var frames: ({})
    property alias panel: frame
    function note(text) { const c = calls.slice(); c.push(text); calls = c }
    QtObject {
        id: frameSink
        function setPanelFrame(key, rect) { const f = Object.assign({}, frames); f[key] = rect; frames = f }
        function clearPanelFrame(key) { const f = Object.assign({}, frames); delete f[key]; frames = f }
    }
    MovablePanel {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        customizing: true
        fixedSize: true
        minimizable: true
        removable: true
        title: "Power"
        glyph: "≡"
        frameView: frameSink
        frameKey: "power"
        hasNudge: true
        segments: ({ labels: ["MI", "KM"], selected: 0 })
        peek: ({ held: false })
        geometry: ({ x: 0.5, y: 0.5, scaleX: 1, scaleY: 1, minimized: false })
        onWrite: function(state) { const w = writes.slice(); w.push(state); writes = w; geometry = state }
        onNudged: function(direction) { note("nudge " + direction) }
        onSegmentSelected: function(index) { note("segment " + index) }
        onPeekHold: function(held) { note(held ? "hold" : "release") }
        onToggleClicked: note("toggle")
        onRemoveClicked: note("remove")
        PanelReadout { anchors.fill: parent; value: "250"; unit: "W"; tint: Theme.cyan }
    }
}
)";

class MovablePanelTest : public QmlWindowTest {
protected:
    void SetUp() override {
        showDocument(movableHarness, {}, QUrl(QStringLiteral("qrc:/harness/MovableHarness.qml")));
        frame = window->findChild<QQuickItem*>(QStringLiteral("frame"));
        ASSERT_TRUE(frame);
        // The panel reports its frames from a queued call once it is made.
        ASSERT_TRUE(postedEventsProcessed());
        ASSERT_TRUE(frameDrawn(*window));
    }

    // The writes have come to `count`, and nothing more was on its way behind them (gestures write from a
    // queued call when they end).
    bool written(qsizetype count) {
        return QTest::qWaitFor([&] { return writes().size() >= count; }) && postedEventsProcessed();
    }

    QVariantList writes() const { return window->property("writes").toList(); }
    QStringList calls() const { return window->property("calls").toStringList(); }
    QVariantMap frames() const { return window->property("frames").toMap(); }
    PanelState stored() const { return PanelFrameMath::stateFromMap(frame->property("geometry").toMap()); }
    QQuickItem* item(const QString& name) const { return findItem(frame, name); }
    // The middle of a named item, in window coordinates.
    QPoint middleOf(const QString& name) const {
        QQuickItem* it = item(name);
        EXPECT_TRUE(it) << name.toStdString();
        return it ? it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint() : QPoint();
    }
    // A point in the box's content, below the title bar.
    QPoint inContent() const { return middleOf(QStringLiteral("panelBox")) + QPoint(0, 20); }

    void drag(QPoint from, QPoint by, int steps = 5) {
        QTest::mousePress(window.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) QTest::mouseMove(window.get(), from + by * i / steps);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, from + by);
        // What the release set off, a write included, has come.
        ASSERT_TRUE(postedEventsProcessed());
    }
    // Two fingers either side of `centre`, from `from` to `to` points away from it one point at a time; nothing
    // is written before they lift, and what was drawn last is what is stored. Each step reaches the panel before
    // the next is made: steps merged into one would start the pinch later, and it would scale less.
    void pinch(QPointingDevice* touch, QPoint centre, int from, int to) {
        const qsizetype count = writes().size();
        const double scaleBefore = stored().scaleX;
        QTest::touchEvent(window.get(), touch).press(0, centre - QPoint(from, 0)).press(1, centre + QPoint(from, 0));
        const int step = to > from ? 1 : -1;
        for (int d = from + step; d != to + step; d += step) {
            QTest::touchEvent(window.get(), touch).move(0, centre - QPoint(d, 0)).move(1, centre + QPoint(d, 0));
            ASSERT_TRUE(frameDrawn(*window));
        }
        ASSERT_TRUE(postedEventsProcessed());
        EXPECT_EQ(writes().size(), count);
        const double drawn = frame->property("pinchScale").toDouble();
        EXPECT_NE(drawn, 1.0) << "the pinch runs";
        QTest::touchEvent(window.get(), touch).release(0, centre - QPoint(to, 0)).release(1, centre + QPoint(to, 0));
        ASSERT_TRUE(written(count + 1)) << "the pinch is written when the fingers lift";
        EXPECT_NEAR(stored().scaleX, scaleBefore * drawn, 1e-9);
    }
    void touchDrag(QPointingDevice* touch, QPoint from, QPoint by, int steps = 10) {
        QTest::touchEvent(window.get(), touch).press(0, from);
        for (int i = 1; i <= steps; ++i) {
            QTest::touchEvent(window.get(), touch).move(0, from + by * i / steps);
            ASSERT_TRUE(frameDrawn(*window));
        }
    }
    // The gesture ends, cancelled, from a queued call: once this returns, it has.
    void cancelTouches(QPointingDevice* touch) {
        QTouchEvent cancel(QEvent::TouchCancel, touch);
        QCoreApplication::sendEvent(window.get(), &cancel);
        ASSERT_TRUE(postedEventsProcessed());
    }

    QQuickItem* frame = nullptr;
};

TEST_F(MovablePanelTest, ADragUnderTenPointsWritesNothing) {
    drag(inContent(), QPoint(6, 6));
    drag(inContent(), QPoint(-9, 0));
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(stored().x, 0.5);
    EXPECT_EQ(frame->property("dragX").toDouble(), 0);
}

TEST_F(MovablePanelTest, AMoveFollowsThePointerAndWritesOnceWhenItEnds) {
    const QPoint start = inContent();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(window.get(), start + QPoint(10 * i, 6 * i));
    EXPECT_TRUE(writes().isEmpty()) << "nothing is written while the drag runs";
    EXPECT_NEAR(frame->property("dragX").toDouble(), 100, 1);
    EXPECT_NEAR(frame->property("dragY").toDouble(), 60, 1);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, start + QPoint(100, 60));
    ASSERT_TRUE(written(1)) << "the move is written when it ends";
    ASSERT_EQ(writes().size(), 1);
    EXPECT_NEAR(stored().x, 0.5 + 100.0 / 800, 1e-3);
    EXPECT_NEAR(stored().y, 0.5 + 60.0 / 600, 1e-3);
    EXPECT_EQ(frame->property("dragX").toDouble(), 0);

    // Past the edge the stored centre stays 5 % inside the canvas.
    drag(inContent(), QPoint(-700, 0), 10);
    ASSERT_TRUE(written(2)) << "the second move is written";
    ASSERT_EQ(writes().size(), 2);
    EXPECT_DOUBLE_EQ(stored().x, 0.05);
}

// A stored place half off the canvas and under what the panel keeps clear of is drawn moved in, without a
// write; a move then starts from where the panel is drawn and stores where it was let go.
TEST_F(MovablePanelTest, APlaceThatDoesNotFitIsDrawnInsideAndAMoveStartsFromThere) {
    frame->setProperty("keepOut", QRectF(0, 0, 800, 100));
    frame->setProperty("geometry", PanelFrameMath::mapFromState(PanelState{0.05, 0.05}));
    const auto drawnBox = [&] {
        QQuickItem* box = item(QStringLiteral("panelBox"));
        return box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawnBox().topLeft() == QPointF(0, 100); })) << "drawn moved in";
    ASSERT_TRUE(postedEventsProcessed());
    const QRectF before = drawnBox();
    EXPECT_EQ(before.left(), 0);
    EXPECT_EQ(before.top(), 100);
    EXPECT_TRUE(writes().isEmpty()) << "drawing it inside stores nothing";
    EXPECT_EQ(stored(), (PanelState{0.05, 0.05}));

    const QPoint start = inContent();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(window.get(), start + QPoint(12 * i, 5 * i));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(drawnBox().left() - (before.left() + 120)) <= 1; }))
        << "the panel follows the pointer from where it was";
    EXPECT_NEAR(drawnBox().left(), before.left() + 120, 1) << "the panel follows the pointer from where it was";
    EXPECT_NEAR(drawnBox().top(), before.top() + 50, 1);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, start + QPoint(120, 50));
    ASSERT_TRUE(written(1)) << "the move is written when it ends";
    ASSERT_EQ(writes().size(), 1);
    EXPECT_NEAR(stored().x, (before.center().x() + 120) / 800, 1e-3);
    EXPECT_NEAR(stored().y, (before.center().y() + 50) / 600, 1e-3);
    EXPECT_NEAR(drawnBox().left(), before.left() + 120, 1) << "and stays where it was let go";
    EXPECT_NEAR(drawnBox().top(), before.top() + 50, 1);
}

// Each of the eight handles and the four corner grips resizes through its own edge, once, and shows its
// resize cursor while the pointer is over it.
TEST_F(MovablePanelTest, EachResizeHandleAndGripWritesItsOwnResize) {
    struct Case {
        QString name;
        pg::ResizeEdge edge;
        Qt::CursorShape cursor;
    };
    std::vector<Case> cases;
    const Qt::CursorShape handleCursors[] = {Qt::SizeVerCursor, Qt::SizeVerCursor, Qt::SizeHorCursor,
                                             Qt::SizeHorCursor, Qt::CrossCursor,   Qt::CrossCursor,
                                             Qt::CrossCursor,   Qt::CrossCursor};
    for (int e = 0; e < 8; ++e)
        cases.push_back({QStringLiteral("resizeHandle%1").arg(e), static_cast<pg::ResizeEdge>(e), handleCursors[e]});
    for (int g = 0; g < 4; ++g)
        cases.push_back({QStringLiteral("cornerGrip%1").arg(g), static_cast<pg::ResizeEdge>(4 + g), Qt::CrossCursor});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const PanelState before = stored();
        QPoint at = middleOf(c.name);
        if (c.name.startsWith(QStringLiteral("resizeHandle")) && static_cast<int>(c.edge) < 4) {
            // Edge strips: away from the corners and the grips, and clear of the title-bar chips.
            const QPoint box = middleOf(QStringLiteral("panelBox"));
            if (static_cast<int>(c.edge) < 2) at.setX(box.x() - 40);
            else at.setY(box.y() + 10);
        }
        QTest::mouseMove(window.get(), at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->cursor().shape() == c.cursor; }))
            << "the pointer over it shows its cursor, not " << window->cursor().shape();
        EXPECT_EQ(window->cursor().shape(), c.cursor);

        const QPoint by(pg::pullX(c.edge) * 30, pg::pullY(c.edge) * 20);
        const qsizetype count = writes().size();
        drag(at, by);
        ASSERT_TRUE(written(count + 1)) << "the resize is written when it ends";
        ASSERT_EQ(writes().size(), count + 1);
        const auto expected = pg::endResize(before, {800, 600}, c.edge, {double(by.x()), double(by.y())}, pg::baseSize);
        ASSERT_TRUE(expected);
        EXPECT_NEAR(stored().scaleX, expected->scaleX, 1e-6);
        EXPECT_NEAR(stored().scaleY, expected->scaleY, 1e-6);
        EXPECT_NEAR(stored().x, expected->x, 1e-6);
        EXPECT_NEAR(stored().y, expected->y, 1e-6);
        EXPECT_EQ(frame->property("resizeLive").toMap().value(QStringLiteral("dScaleWidth")).toDouble(), 0);
    }
}

TEST_F(MovablePanelTest, ATwoFingerPinchScalesAboutTheCentreAndWritesOnce) {
    QPointingDevice* touch = QTest::createTouchDevice();
    const QPoint c = inContent();
    // Two fingers 100 points apart spread to 200: a magnification of 2, less the point or two before the pinch
    // starts.
    pinch(touch, c, 50, 100);
    ASSERT_EQ(writes().size(), 1);
    EXPECT_GT(stored().scaleX, 1.9);
    EXPECT_LE(stored().scaleX, 2.0);
    EXPECT_EQ(stored().scaleX, stored().scaleY);
    EXPECT_EQ(stored().x, 0.5);
    EXPECT_EQ(stored().y, 0.5);
    EXPECT_EQ(frame->property("pinchScale").toDouble(), 1);

    // A second pinch starts from the stored scale, not from the first pinch's magnification.
    pinch(touch, c, 100, 50);
    ASSERT_EQ(writes().size(), 2);
    EXPECT_NEAR(stored().scaleX, 1.0, 0.05);
}

// A cancelled gesture (the system takes the touches away) writes nothing and the panel snaps back.
TEST_F(MovablePanelTest, ACancelledDragWritesNothing) {
    QPointingDevice* touch = QTest::createTouchDevice();
    const struct {
        const char* name;
        QPoint start;
    } cases[] = {
        {"move", inContent()},
        {"resize", middleOf(QStringLiteral("resizeHandle3")) + QPoint(0, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        touchDrag(touch, c.start, QPoint(80, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return frame->property("dragX").toDouble() != 0 ||
                   frame->property("resizeLive").toMap().value(QStringLiteral("dScaleWidth")).toDouble() != 0;
        })) << "the gesture runs";
        cancelTouches(touch);
        EXPECT_TRUE(writes().isEmpty());
        EXPECT_EQ(frame->property("dragX").toDouble(), 0) << "the panel snaps back";
        EXPECT_EQ(frame->property("resizeLive").toMap().value(QStringLiteral("dScaleWidth")).toDouble(), 0);
    }
    // The next gesture writes again.
    drag(inContent(), QPoint(40, 0));
    EXPECT_TRUE(written(1)) << "the next gesture writes again";
    EXPECT_EQ(writes().size(), 1);
}

TEST_F(MovablePanelTest, MinimizeWritesOnlyTheMinimizedFlagAndRemoveAsksTheCaller) {
    frame->setProperty("geometry",
                       QVariantMap{{"x", 0.3}, {"y", 0.6}, {"scaleX", 1.5}, {"scaleY", 1.2}, {"minimized", false},
                                   {"chipX", 0.2}, {"chipY", 0.9}});
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("minimizeControl")));
    ASSERT_EQ(writes().size(), 1);
    const PanelState after = stored();
    EXPECT_TRUE(after.minimized);
    EXPECT_EQ(after.x, 0.3);
    EXPECT_EQ(after.scaleX, 1.5);
    EXPECT_EQ(after.chipX, 0.2);
    EXPECT_EQ(after.chipY, 0.9);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("removeControl")));
    EXPECT_EQ(calls(), QStringList{QStringLiteral("remove")});
    EXPECT_EQ(writes().size(), 1);
}

// The chips take their clicks before the panel's move: dragging from a chip neither moves the panel nor clicks.
TEST_F(MovablePanelTest, TitleBarChipsRunTheirActionsAndOutrankTheMove) {
    EXPECT_EQ(item(QStringLiteral("nudgeDown"))->width(), 14) << "a one-letter chip has no side margin";
    EXPECT_GE(item(QStringLiteral("segment0"))->width(), 14 + 8) << "a longer label gets 4 points a side";
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("nudgeDown")));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("nudgeUp")));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("segment1")));
    drag(middleOf(QStringLiteral("segment0")), QPoint(60, 40));
    EXPECT_EQ(calls(), (QStringList{"nudge -1", "nudge 1", "segment 1"}));
    EXPECT_TRUE(writes().isEmpty());
}

// The peek chip asks to hold on the press and on every move until the caller reports it held, and lets go on
// release wherever the pointer is, and when the press is cancelled.
TEST_F(MovablePanelTest, ThePeekChipHoldsWhilePressedAndLetsGoOnReleaseOrCancel) {
    const QPoint chip = middleOf(QStringLiteral("peekChip"));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, chip);
    QTest::mouseMove(window.get(), chip + QPoint(1, 0));
    frame->setProperty("peek", QVariantMap{{"held", true}});
    QTest::mouseMove(window.get(), chip + QPoint(2, 0));
    QTest::mouseMove(window.get(), chip + QPoint(200, 150));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, chip + QPoint(200, 150));
    EXPECT_EQ(calls(), (QStringList{"hold", "hold", "release"}));
    EXPECT_TRUE(writes().isEmpty()) << "holding the chip never moves the panel";

    window->setProperty("calls", QVariantList());
    frame->setProperty("peek", QVariantMap{{"held", false}});
    QPointingDevice* touch = QTest::createTouchDevice();
    QTest::touchEvent(window.get(), touch).press(0, chip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); })) << "the touch holds the chip";
    cancelTouches(touch);
    EXPECT_EQ(calls(), (QStringList{"hold", "release"}));
}

TEST_F(MovablePanelTest, NotCustomizingOffersNoGesturesNoHandlesAndNoCornerControls) {
    frame->setProperty("customizing", false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("resizeHandle0")); })) << "the handles go";
    EXPECT_FALSE(item(QStringLiteral("resizeHandle0")));
    EXPECT_FALSE(item(QStringLiteral("cornerGrip0")));
    EXPECT_FALSE(item(QStringLiteral("minimizeControl"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("removeControl"))->isVisible());
    drag(inContent(), QPoint(80, 40));
    // Hidden controls take no input: with no chips in the title bar, a click where Remove sits does nothing.
    frame->setProperty("peek", QVariant());
    frame->setProperty("segments", QVariant());
    frame->setProperty("hasNudge", false);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !item(QStringLiteral("segment0")) && !item(QStringLiteral("peekChip"))->isVisible() &&
               !item(QStringLiteral("nudgeUp"))->isVisible();
    })) << "the chips go";
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("removeControl")));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("minimizeControl")));
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(calls(), QStringList());
    // The chips still work.
    frame->setProperty("segments", QVariantMap{{"labels", QStringList{"MI", "KM"}}, {"selected", 1}});
    // The title bar lays its chips out with the next frame.
    ASSERT_TRUE(frameDrawn(*window));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, middleOf(QStringLiteral("segment0")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !calls().isEmpty(); })) << "the chip takes the click";
    EXPECT_EQ(calls(), QStringList{QStringLiteral("segment 0")});
}

// The reported rectangle is the box as drawn, scaled about its centre, in window coordinates; the sections
// drop-down reports its own; both go away with the panel.
TEST_F(MovablePanelTest, TheReportedFramesAreTheDrawnBoxAndDropDown) {
    frame->setProperty("geometry", QVariantMap{{"x", 0.5}, {"y", 0.5}, {"scaleX", 2.0}, {"scaleY", 0.5}});
    const QRectF box(400 - 216, 300 - 26, 432, 52);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames().value(QStringLiteral("power/box")).toRectF() == box; }))
        << "the scaled box is reported";
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_EQ(frames().value(QStringLiteral("power/box")).toRectF(), box);
    EXPECT_FALSE(frames().contains(QStringLiteral("power/sections")));

    frame->setProperty("sections", QVariantList{QVariantMap{
                                       {"id", "steps"}, {"title", "Steps"}, {"summary", "1/2"}, {"rows", QVariantList{}}}});
    // The drop-down takes the height of its sections when it is laid out, with the next frame.
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames().contains(QStringLiteral("power/sections")); }));
    const QRectF dropdown = frames().value(QStringLiteral("power/sections")).toRectF();
    const double dropdownHeight = item(QStringLiteral("sectionsDropdown"))->height();
    EXPECT_EQ(dropdown, QRectF(400 - 216, 300 + 26, 432, dropdownHeight * 0.5));

    const QPoint start = inContent();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
    for (int i = 1; i <= 5; ++i) QTest::mouseMove(window.get(), start + QPoint(10 * i, 0));
    EXPECT_EQ(frames().value(QStringLiteral("power/box")).toRectF().x(), 400 - 216 + 50) << "frames follow a drag";
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, start + QPoint(50, 0));
    ASSERT_TRUE(written(1)) << "the move ends";

    frame->setVisible(false);
    EXPECT_TRUE(frames().isEmpty());
}

}  // namespace
