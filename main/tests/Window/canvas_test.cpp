// The panel canvas over a sensor store on the simulated radio: panels and chips follow the readings and the
// layout, chips are dragged onto the canvas and back, extra panels close, and frames are reported for
// overlay mode.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>
#include <cmath>

#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"
#include "support/mouse_drag.hpp"
#include "support/qml_window_fixture.hpp"
#include "window_harness.hpp"

namespace {

// Shows a CanvasView in a window over the harness's stores and checks that the scene follows the
// layout, the sensor readings and the mouse. Items are found by object name, whose prefix tells
// the place: a panel, a chip in the bar, a chip on the canvas or an extra panel. A test changes a
// store or sends mouse input, then waits until the scene has caught up, since items appear and
// vanish later than the change that causes it. Absence is therefore checked only after a drawn
// frame or a finished wait.
struct CanvasTest : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};

    void SetUp() override {
        // These two devices give the heart-rate, power and cadence readings behind the panels the
        // tests look for.
        h.ride({simcatalog::trainer(), simcatalog::heartStrap()});
        showDocument(R"(import QtQuick
import Pedalwick
Window {
    id: root
    required property ContentView view
    width: 1000; height: 640; visible: true; color: Theme.voidColor
    CanvasView { anchors.fill: parent; view: root.view }
})",
                     {{"view", QVariant::fromValue(h.view.get())}},
                     QUrl(QStringLiteral("qrc:/Pedalwick/canvas_test.qml")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("panel:heartRate")); }))
            << "the heart-rate panel framed";
        // Laid out and drawn: what the tests find absent is not merely on its way.
        ASSERT_TRUE(frameDrawn(*window));
    }

    QQuickItem* item(const QString& name) { return findItem(window->contentItem(), name); }
    // An item counts as shown when it exists, is visible together with its parents and is not
    // fully faded itself; the opacity of its parents is not asked.
    bool shows(const QString& name) {
        QQuickItem* found = item(name);
        return found && found->isVisible() && found->opacity() > 0;
    }
    // Takes a name where the base class takes an item, and hides that method, hence the qualified
    // call. An unknown name is reported here, with the name.
    QPoint centre(const QString& name) {
        QQuickItem* it = item(name);
        EXPECT_TRUE(it) << name.toStdString();
        return QmlWindowTest::centre(it);
    }
    void drag(QPoint from, QPoint to, int steps = 12) { mouseDrag(window.get(), from, to, steps); }
    // Returns a copy of the state at the moment of the call, so tests call it again after each
    // change.
    PanelState heart() { return h.view->layout().panels().at(PanelID::heartRate); }
    // The bar lays its chips out before the next frame.
    void waitForBarChip(const QString& name) {
        // Being visible is not enough for a mouse press: the row must have a height and the chip's
        // lower edge must lie within the window, 640 points high at first.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* chip = item(name);
            return chip && chip->isVisible() && chip->parentItem()->height() > 0 &&
                   chip->mapToScene(QPointF(0, chip->height())).y() <= window->height();
        }));
    }
    // Returns once the chip is in place, so a caller can take its centre straight away.
    void minimiseHeart() {
        h.view->layout().setPanel(PanelID::heartRate, heart().withMinimized(true));
        waitForBarChip(QStringLiteral("barChip:heartRate"));
    }
};

TEST_F(CanvasTest, FramesThePanelsThatHaveReadings) {
    EXPECT_TRUE(shows(QStringLiteral("panel:heartRate")));
    EXPECT_TRUE(shows(QStringLiteral("panel:power")));
    EXPECT_TRUE(shows(QStringLiteral("panel:cadence")));
    EXPECT_FALSE(shows(QStringLiteral("panel:ftp")));
    EXPECT_FALSE(shows(QStringLiteral("canvasEmptyState")));

    // Both panels leave the canvas but differ in what stays: a removed one leaves no chip, a
    // minimised one leaves its chip in the bar.
    h.view->layout().remove(PanelID::power);
    minimiseHeart();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !shows(QStringLiteral("panel:power")) && !shows(QStringLiteral("panel:heartRate"));
    })) << "the removed and the minimised panel leave the canvas";
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_FALSE(shows(QStringLiteral("panel:power")));
    EXPECT_FALSE(shows(QStringLiteral("barChip:power")));
    EXPECT_FALSE(shows(QStringLiteral("panel:heartRate")));
    EXPECT_TRUE(shows(QStringLiteral("barChip:heartRate")));

    h.sensors->disconnectDevice(simcatalog::trainer());
    h.sensors->disconnectDevice(simcatalog::heartStrap());
    // The stores' time comes from the harness's scheduler, so the loss of signal shows after
    // moving it on, not after real waiting.
    h.scheduler.advance(2);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shows(QStringLiteral("canvasEmptyState")) && !shows(QStringLiteral("barChip:heartRate"));
    })) << "no signal, no chips";
    EXPECT_TRUE(shows(QStringLiteral("canvasEmptyState")));
    EXPECT_FALSE(shows(QStringLiteral("barChip:heartRate")));
}

TEST_F(CanvasTest, AChipIsDraggedOntoTheCanvasAndBackToTheBar) {
    minimiseHeart();
    // Measured once and used for both drags, which works because the first must leave the chip
    // where it is.
    const QPoint inBar = centre(QStringLiteral("barChip:heartRate"));
    drag(inBar, QPoint(500, 320));
    // A drag without effect gives nothing to wait for, so the posted events are run first; a late
    // effect would then show in the checks below.
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_FALSE(heart().chipX) << "no drag while the layout is not customised";
    EXPECT_TRUE(shows(QStringLiteral("barChip:heartRate")));

    h.view->layout().setCustomizing(true);
    drag(inBar, QPoint(500, 320));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return heart().chipX.has_value() && shows(QStringLiteral("canvasChip:heartRate"));
    })) << "the chip placed on the canvas";
    // The place is kept as fractions of the canvas: 500 of 1000 across and 320 of 640 down both
    // give 0.5.
    EXPECT_EQ(heart().chipX, 0.5);
    EXPECT_EQ(heart().chipY, 0.5);
    // A chip on the canvas still belongs to a minimised panel; chipX and chipY only say where the
    // chip sits.
    EXPECT_TRUE(heart().minimized);
    EXPECT_TRUE(shows(QStringLiteral("canvasChip:heartRate")));
    EXPECT_FALSE(shows(QStringLiteral("barChip:heartRate")));
    EXPECT_EQ(centre(QStringLiteral("canvasChip:heartRate")), QPoint(500, 320));

    window->resize(800, 400);
    // The window system answers the resize in its own time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return centre(QStringLiteral("canvasChip:heartRate")) == QPoint(400, 200); }));
    // The fractions hold while the size changes: half of 800 by 400 is (400, 200).
    EXPECT_EQ(centre(QStringLiteral("canvasChip:heartRate")), QPoint(400, 200)) << "placed by fractions";

    // Row 390 of a window now 400 high lies in the bar, and a drop there clears both fractions.
    drag(centre(QStringLiteral("canvasChip:heartRate")), QPoint(300, 390));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !heart().chipX; })) << "dropped on the bar";
    EXPECT_FALSE(heart().chipX);
    EXPECT_FALSE(heart().chipY);
    waitForBarChip(QStringLiteral("barChip:heartRate"));
    EXPECT_TRUE(shows(QStringLiteral("barChip:heartRate")));
    EXPECT_FALSE(shows(QStringLiteral("canvasChip:heartRate")));

    // Customising is still on, so this also shows that a press without movement restores the panel
    // and does not start a drag.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre(QStringLiteral("barChip:heartRate")) - QPoint(30, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !heart().minimized && shows(QStringLiteral("panel:heartRate")); }))
        << "a click restores";
    EXPECT_FALSE(heart().minimized) << "a click restores";
    EXPECT_TRUE(shows(QStringLiteral("panel:heartRate")));
}

TEST_F(CanvasTest, ExtraPanelsShowAsClosableFramesAboveTheBuiltInOnes) {
    ExtrasStore& extras = *qobject_cast<ExtrasStore*>(h.view->extrasObject());
    extras.toggle(ExtraPanelID::whiteboard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("extra:whiteboard")); })) << "the whiteboard made";
    QQuickItem* frame = item(QStringLiteral("extra:whiteboard"));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    // The parents are compared because z orders an item among its siblings, and the frames sit one
    // level further in.
    EXPECT_GT(frame->parentItem()->z(), item(QStringLiteral("panel:power"))->parentItem()->z());
    // Calls the signal by name, as the close button would raise it. The store changes at once,
    // while the item goes a little later, hence the wait at the end.
    EXPECT_TRUE(QMetaObject::invokeMethod(frame, "closeClicked"));
    EXPECT_TRUE(extras.visible().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("extra:whiteboard")); })) << "made only while shown";
}

TEST_F(CanvasTest, OverlayModeHidesTheBackgroundAndReportsThePanelFrames) {
    EXPECT_TRUE(shows(QStringLiteral("canvasBackground")));
    h.view->setTransparent(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(QStringLiteral("canvasBackground")); }));
    EXPECT_FALSE(shows(QStringLiteral("canvasBackground")));
    // Searched from within the heart-rate panel, so the box found is that panel's own.
    QQuickItem* box = findItem(item(QStringLiteral("panel:heartRate")), QStringLiteral("panelBox"));
    ASSERT_TRUE(box);
    // A rectangle in scene coordinates, kept by value, so it can still be compared after the panel
    // and its box are gone.
    const QRectF drawn = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
    const auto reported = [&] {
        for (const QVariant& frame : h.view->panelFrames()) {
            const QRectF r = frame.toRectF();
            // Only the centres are compared, to within a point, so a reported frame a little
            // larger or smaller about the same middle still matches.
            if (std::abs(r.center().x() - drawn.center().x()) < 1 && std::abs(r.center().y() - drawn.center().y()) < 1)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(reported)) << "the heart-rate frame among " << h.view->panelFrames().size();

    h.view->layout().remove(PanelID::heartRate);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported(); })) << "the removed panel's frame withdrawn";
    EXPECT_FALSE(reported());
}

}  // namespace
