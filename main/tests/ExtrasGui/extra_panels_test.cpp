// The whiteboard, race countdown and stopwatch panels on the main window's canvas, used as a rider uses them:
// drawn on, started and stopped, edited; their places kept or forgotten as each panel's rules say. Pictures of
// each go to PEDALWICK_SHOT_DIR.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>
#include <algorithm>

#include "Extras/ExtraPanels.hpp"
#include "Layout/LayoutStore.hpp"
#include "canvas_window.hpp"
#include "support/fetch_trap.hpp"
#include "support/mouse_drag.hpp"
#include "support/typing.hpp"

namespace {

// Drives the three panels through real mouse and key events in a QML window and checks the result
// in item properties, grabbed pixels and the stores behind the view. Each test starts with an
// empty canvas of 1280 x 800 and switches its panels on by ID; items are then found by object
// name. Time stands still unless the harness's scheduler is advanced, so the dates and stopwatch
// readings are exact. Pixels are compared with the cyan of the ink and the dark window background,
// which shows through wherever the board holds no ink.
const QRgb cyan = qRgb(0x25, 0xE5, 0xFF);
const QRgb voidColour = qRgb(0x08, 0x04, 0x1A);

struct ExtraPanelsTest : CanvasWindowTest {
    void SetUp() override { showCanvas(); }

    QString text(const QString& name) { return item(name)->property("text").toString(); }
    QString title(const QString& key) { return item(key)->property("title").toString(); }
    // A tint that is not fully transparent marks the button of the chosen tool.
    bool tinted(const QString& key) { return item(key)->property("tint").value<QColor>().alpha() > 0; }
    // True only when the item exists and is visible; a hidden parent makes isVisible false as
    // well.
    bool shows(const QString& name) {
        QQuickItem* found = find(name);
        return found && found->isVisible();
    }
    // Mouse events and grabbed pixels take window positions, so a point inside an item is mapped
    // to the scene and rounded to whole pixels.
    QPoint on(QQuickItem* target, QPointF at) { return target->mapToScene(at).toPoint(); }
    // A panel's centre as a fraction of the canvas.
    QPointF placeOf(QQuickItem* panel) {
        // The box is what moves; its centre is taken in the panel item's coordinates and divided
        // by that item's size. A centre at 640 of 1280 gives 0.5.
        QQuickItem* box = findItem(panel, QStringLiteral("panelBox"));
        const QPointF centre = box->mapToItem(panel, QPointF(box->width() / 2, box->height() / 2));
        return {centre.x() / panel->width(), centre.y() / panel->height()};
    }
};

TEST_F(ExtraPanelsTest, TheWhiteboardDrawsErasesAndForgetsEverythingWhenClosed) {
    QQuickItem* panel = showPanel(ExtraPanelID::whiteboard);
    ASSERT_TRUE(panel);
    EXPECT_NEAR(placeOf(panel).x(), 0.5, 0.01);
    EXPECT_NEAR(placeOf(panel).y(), 0.55, 0.01);
    EXPECT_TRUE(tinted(QStringLiteral("whiteboardPencil")));
    EXPECT_FALSE(tinted(QStringLiteral("whiteboardEraser")));
    EXPECT_FALSE(tinted(QStringLiteral("whiteboardClear")));

    QQuickItem* board = item(QStringLiteral("whiteboardSurface"));
    mouseDrag(window.get(), on(board, {40, 110}), on(board, {380, 110}), 20);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, on(board, {200, 40}));
    // Both marks must be in the picture: the line through y 110 and the dot at y 40. The checks
    // below test the same pixels again, so a failure names the one that is wrong.
    QImage shot = shootOnce(QStringLiteral("extra-whiteboard"), [&](const QImage& shown) {
        return shown.pixel(on(board, {200, 110})) == cyan && qBlue(shown.pixel(on(board, {200, 40}))) > 0x80;
    });
    EXPECT_EQ(shot.pixel(on(board, {200, 110})), cyan);
    // The dot's centre lies on a pixel corner: the four pixels around it are lit in part.
    EXPECT_GT(qBlue(shot.pixel(on(board, {200, 40}))), 0x80) << "a click leaves a dot";
    EXPECT_EQ(shot.pixel(on(board, {200, 44})), voidColour) << "3 points across";
    EXPECT_EQ(shot.pixel(on(board, {200, 80})), voidColour);

    click(item(QStringLiteral("whiteboardEraser")));
    EXPECT_TRUE(tinted(QStringLiteral("whiteboardEraser")));
    EXPECT_FALSE(tinted(QStringLiteral("whiteboardPencil")));
    // The click lands on the line drawn before: 5 points to the left is erased with it, while the
    // ink 100 points away must stay.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, on(board, {200, 110}));
    shot = shootOnce(QStringLiteral("extra-whiteboard-erased"),
                     [&](const QImage& shown) { return shown.pixel(on(board, {200, 110})) == voidColour; });
    EXPECT_EQ(shot.pixel(on(board, {200, 110})), voidColour);
    EXPECT_EQ(shot.pixel(on(board, {195, 110})), voidColour);
    EXPECT_EQ(shot.pixel(on(board, {100, 110})), cyan);

    click(item(QStringLiteral("whiteboardClear")));
    EXPECT_EQ(board->property("strokeCount").toInt(), 0);
    EXPECT_TRUE(tinted(QStringLiteral("whiteboardEraser"))) << "Clear keeps the tool";
    // The stroke count is right at once, but the window shows the wiped board only with a later
    // frame, so the pixel is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->grabWindow().pixel(on(board, {100, 110})) == voidColour; }))
        << "the stroke is wiped";
    EXPECT_EQ(window->grabWindow().pixel(on(board, {100, 110})), voidColour);

    // Moved, then closed and shown again: empty, with the pencil, in its first place.
    h.view->layout().setCustomizing(true);
    // With customizing on, a drag that starts on the board moves the panel instead of drawing. 100
    // points of 1280 shift the centre by 0.078, more than the 0.05 asked for below.
    mouseDrag(window.get(), on(board, {200, 100}), on(board, {100, 0}));
    h.view->layout().setCustomizing(false);
    EXPECT_GT(std::abs(placeOf(panel).x() - 0.5), 0.05);
    closePanel(ExtraPanelID::whiteboard);
    // The old panel and board items are gone once closePanel returns, so both are looked up again
    // and the old pointers must not be used.
    panel = showPanel(ExtraPanelID::whiteboard);
    EXPECT_NEAR(placeOf(panel).x(), 0.5, 0.01);
    EXPECT_TRUE(tinted(QStringLiteral("whiteboardPencil")));
    EXPECT_EQ(item(QStringLiteral("whiteboardSurface"))->property("strokeCount").toInt(), 0);
}

TEST_F(ExtraPanelsTest, TheStopwatchCountsTheRunsAndResets) {
    showPanel(ExtraPanelID::stopwatch);
    EXPECT_EQ(text(QStringLiteral("stopwatchTime")), QStringLiteral("00:00.00"));
    EXPECT_EQ(title(QStringLiteral("stopwatchToggle")), QStringLiteral("Start"));
    shoot(QStringLiteral("extra-stopwatch"));

    click(item(QStringLiteral("stopwatchToggle")));
    EXPECT_EQ(title(QStringLiteral("stopwatchToggle")), QStringLiteral("Stop"));
    h.scheduler.advance(2.0);
    click(item(QStringLiteral("stopwatchToggle")));
    // These 10 s pass while the stopwatch is stopped and must not count.
    h.scheduler.advance(10.0);
    click(item(QStringLiteral("stopwatchToggle")));
    h.scheduler.advance(1.29);
    // Without a new frame the picture could still show the time before the advance.
    ASSERT_TRUE(frameDrawn(*window)) << "the running stopwatch drawn";
    shoot(QStringLiteral("extra-stopwatch-running"));
    click(item(QStringLiteral("stopwatchToggle")));
    // 2.0 + 1.29 = 3.29. The last tick of the second run came 38 / 30 = 1.267 s into it, which
    // alone would read 00:03.26, so stopping must bring the text up to date.
    EXPECT_EQ(text(QStringLiteral("stopwatchTime")), QStringLiteral("00:03.29"));
    click(item(QStringLiteral("stopwatchReset")));
    EXPECT_EQ(text(QStringLiteral("stopwatchTime")), QStringLiteral("00:00.00"));
    EXPECT_EQ(title(QStringLiteral("stopwatchToggle")), QStringLiteral("Start"));
}

TEST_F(ExtraPanelsTest, TheCountdownIsEditedSavedAndCleared) {
    QQuickItem* panel = showPanel(ExtraPanelID::countdown);
    EXPECT_NEAR(placeOf(panel).x(), 0.82, 0.01);
    EXPECT_TRUE(shows(QStringLiteral("countdownNameField")));
    // Clear is offered only when a race date is stored, and there is none yet.
    EXPECT_FALSE(shows(QStringLiteral("countdownClear")));
    // The field starts on the virtual clock's day, 3 February 2026, from which the days left are
    // counted further down.
    EXPECT_EQ(text(QStringLiteral("countdownDateInput")), QStringLiteral("2026-02-03"));
    shoot(QStringLiteral("extra-countdown-editor"));

    click(item(QStringLiteral("countdownNameFieldInput")));
    typeText(window.get(), QStringLiteral("spring classic"));
    QQuickItem* date = item(QStringLiteral("countdownDateInput"));
    click(date);
    // The cursor's place picks the part that Up and Down change: 10 is the end of the text, in the
    // day, and 2 is inside the year. Two steps up take day 03 to 05.
    date->setProperty("cursorPosition", 10);
    QTest::keyClick(window.get(), Qt::Key_Up);
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_EQ(text(QStringLiteral("countdownDateInput")), QStringLiteral("2026-02-05"));
    // Up, up, down comes to one year more, 2027. Had the cursor left the year after a step, the
    // later keys would have changed another part.
    date->setProperty("cursorPosition", 2);
    QTest::keyClick(window.get(), Qt::Key_Up);
    QTest::keyClick(window.get(), Qt::Key_Up);
    QTest::keyClick(window.get(), Qt::Key_Down);
    EXPECT_EQ(text(QStringLiteral("countdownDateInput")), QStringLiteral("2027-02-05")) << "the cursor stays on the year";
    date->setProperty("cursorPosition", 10);
    // Two backspaces remove the day's figures before the new ones are typed. 2027 is no leap year,
    // so 28 is the last day of its February.
    typeText(window.get(), QStringLiteral("\b\b28"));
    EXPECT_EQ(text(QStringLiteral("countdownDateInput")), QStringLiteral("2027-02-28"));
    // Return on 2027-02-31 finds no such day and puts back the last valid one.
    typeText(window.get(), QStringLiteral("\b\b31"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(text(QStringLiteral("countdownDateInput")), QStringLiteral("2027-02-28")) << "no 31 February: the day in hand";
    date->setProperty("cursorPosition", 2);
    // One step down in the year leads back to 2026; the day is then retyped as 05, two days after
    // the clock's day.
    QTest::keyClick(window.get(), Qt::Key_Down);
    date->setProperty("cursorPosition", 10);
    typeText(window.get(), QStringLiteral("\b\b05"));
    EXPECT_EQ(text(QStringLiteral("countdownDateInput")), QStringLiteral("2026-02-05"));
    click(item(QStringLiteral("countdownSave")));

    RaceCountdownStore& store = *h.view->extraPanels().countdown();
    EXPECT_EQ(store.name(), QStringLiteral("spring classic"));
    ASSERT_TRUE(store.date());
    EXPECT_EQ(store.date()->date(), QDate(2026, 2, 5));
    EXPECT_TRUE(shows(QStringLiteral("countdownDays")));
    // The capitals belong to the display alone: the store keeps the name as typed.
    EXPECT_EQ(text(QStringLiteral("countdownName")), QStringLiteral("SPRING CLASSIC"));
    // From 3 to 5 February is two days.
    EXPECT_EQ(text(QStringLiteral("countdownDays")), QStringLiteral("T-2"));
    shoot(QStringLiteral("extra-countdown"));

    click(item(QStringLiteral("countdownEdit")));
    EXPECT_TRUE(shows(QStringLiteral("countdownClear")));
    click(item(QStringLiteral("countdownClear")));
    // Clearing drops the stored date, which brings the editor back and hides Clear again.
    EXPECT_FALSE(store.date());
    EXPECT_TRUE(shows(QStringLiteral("countdownNameField")));
    EXPECT_FALSE(shows(QStringLiteral("countdownClear")));
}

TEST_F(ExtraPanelsTest, TheCountdownsPlaceIsStoredAndFoundAfterARestart) {
    QQuickItem* panel = showPanel(ExtraPanelID::countdown);
    QQuickItem* box = findItem(panel, QStringLiteral("panelBox"));
    h.view->layout().setCustomizing(true);
    // Customizing may change the layout, so the grip is measured after a frame has been drawn with
    // it on.
    ASSERT_TRUE(frameDrawn(*window)) << "the panel laid out for customizing";
    // The middle of the box, 10 points below its top edge.
    const QPoint grip = on(box, {box->width() / 2, 10});
    // Chosen to give round fractions of the 1280 x 800 canvas: -256 / 1280 = -0.2 and 160 / 800 =
    // 0.2, so the centre goes from (0.82, 0.32) to (0.62, 0.52).
    mouseDrag(window.get(), grip, grip + QPoint(-256, 160));
    const PanelState moved = h.view->extraPanels().countdown()->geometry();
    EXPECT_NEAR(moved.x, 0.82 - 0.2, 0.005);
    EXPECT_NEAR(moved.y, 0.32 + 0.2, 0.005);

    // Writes the settings out to their file first, because the second Settings object reads that
    // file.
    h.settings.sync();
    Settings again(h.settings.filePath());
    // A new ExtraPanels over the reread settings plays the restarted program; the place must equal
    // the moved one, not just come near it.
    EXPECT_EQ(ExtraPanels(again, h.clock, h.scheduler).countdown()->geometry(), moved);
}

TEST_F(ExtraPanelsTest, AllPanelsOnTheCanvasAtTheDefaultAndTheSmallestWindow) {
    // With a race 40 days ahead the countdown panel shows its days rather than the editor.
    h.view->extraPanels().countdown()->set(QStringLiteral("Ironman"), h.clock.wallNow().addDays(40));
    for (ExtraPanelID id : {ExtraPanelID::whiteboard, ExtraPanelID::countdown, ExtraPanelID::stopwatch}) showPanel(id);
    shoot(QStringLiteral("extra-panels-1280x800"));
    // Only the window is replaced. The harness and its extras store live on, so the panels come
    // back in the smaller window without being switched on again.
    window.reset();
    showCanvas(880, 640);
    const char* const names[] = {"extra:whiteboard", "extra:countdown", "extra:stopwatch"};
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(std::begin(names), std::end(names), [&](const char* name) { return shows(QString::fromLatin1(name)); });
    })) << "the panels are shown again";
    // The wait above tells only that some panel is absent; these checks name it.
    for (const char* name : names) {
        EXPECT_TRUE(shows(QString::fromLatin1(name))) << name;
    }
    shoot(QStringLiteral("extra-panels-880x640"));
}

// A typed race name is shown as typed: tags in it are letters, and an image it names is not fetched.
TEST_F(ExtraPanelsTest, ATypedRaceNameIsShownAsPlainTextAndFetchesNothing) {
    FetchTrap trap;
    showPanel(ExtraPanelID::countdown);
    click(item(QStringLiteral("countdownNameFieldInput")));
    typeText(window.get(), trap.markup());
    click(item(QStringLiteral("countdownSave")));
    // The store must hold the markup character for character; otherwise the picture below would
    // prove nothing about how such a name is drawn.
    ASSERT_EQ(h.view->extraPanels().countdown()->name(), trap.markup());
    QQuickItem* name = item(QStringLiteral("countdownName"));
    // Waits until the name is drawn more than 150 wide, as its tags written out as letters are;
    // the same width is passed on to the check below.
    const QImage shot = shootOnce(QStringLiteral("extra-countdown-markup-name"),
                                  [&](const QImage& shown) { return drawnWidth(shown, sceneRect(name)) > 150; });
    trap.expectShownAsPlainText(engine, *window, shot, {name}, 150);
}

// Save stores nothing while the date field holds no day: the figures of the day deleted, it stays open.
TEST_F(ExtraPanelsTest, TheCountdownsSaveDoesNothingWhileTheDateFieldHoldsNoDate) {
    showPanel(ExtraPanelID::countdown);
    QQuickItem* date = item(QStringLiteral("countdownDateInput"));
    click(date);
    date->setProperty("cursorPosition", 10);
    typeText(window.get(), QStringLiteral("\b\b"));
    // The cursor stood at the end, so the two backspaces took the day's figures and left a text
    // that is no date.
    ASSERT_EQ(text(QStringLiteral("countdownDateInput")), QStringLiteral("2026-02-"));
    click(item(QStringLiteral("countdownSave")));
    EXPECT_FALSE(h.view->extraPanels().countdown()->date());
    EXPECT_TRUE(shows(QStringLiteral("countdownNameField")));

    // Typed without another click into the field: after a Save that did nothing, focus and cursor
    // must still be there, so that 09 completes 2026-02-09.
    typeText(window.get(), QStringLiteral("09"));
    click(item(QStringLiteral("countdownSave")));
    ASSERT_TRUE(h.view->extraPanels().countdown()->date());
    EXPECT_EQ(h.view->extraPanels().countdown()->date()->date(), QDate(2026, 2, 9));
}

}  // namespace
