// The territory panel on the canvas (shown through the extras store: the extras list does not offer it): its
// lines before the first frame, the standings once the game runs, the AUTO segment, and a picture mid-game.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>

#include "Extras/ExtraPanels.hpp"
#include "TerritoryPanel/TerritoryController.hpp"
#include "canvas_window.hpp"

namespace {

// Drives the territory game on virtual time and checks what its panel shows against what its
// controller holds. Each test shows the canvas and then the panel before it uses the helpers,
// since these look items up by object name in the live window and read the controller off the
// panel. Game time passes only through play(), so a test plays some seconds and then compares the
// rows, texts or frame with the controller's state.
struct TerritoryPanelTest : CanvasWindowTest {
    QQuickItem* panel() { return find(QStringLiteral("extra:territory")); }
    TerritoryController* controller() { return panel()->property("controller").value<TerritoryController*>(); }
    QString text(const char* name) { return item(QString::fromLatin1(name))->property("text").toString(); }
    int standingRows() {
        // Rows are named from standing1 upwards, so the count ends at the first missing number:
        // with standing1 to standing3 present it returns 3, with none 0.
        int rows = 0;
        while (find(QStringLiteral("standing%1").arg(rows + 1))) ++rows;
        return rows;
    }
    // The game runs on the window's virtual time.
    void play(double seconds) {
        // Half-second steps, with posted events handled after each: play(2) makes four steps,
        // play(1.5) three. A length that is no multiple of 0.5 is rounded up.
        for (double t = 0; t < seconds; t += 0.5) {
            h.scheduler.advance(0.5);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(TerritoryPanelTest, ShowsItsLinesAtOnceAndTheStandingsOnceTheGameRuns) {
    showCanvas();
    showPanel(ExtraPanelID::territory);
    ASSERT_TRUE(controller());
    EXPECT_EQ(panel()->property("title").toString(), QStringLiteral("Territory"));
    EXPECT_EQ(standingRows(), 0) << "no standings before the first frame";
    EXPECT_EQ(text("territorySync"), QStringLiteral("SIGN IN TO KEEP YOUR GROUND"));
    EXPECT_EQ(text("territoryHelp"), QStringLiteral("A/D OR ZWIFT RIDE STEER · W PEDAL · S COAST · RIDE Y AUTO"));

    play(2);
    ASSERT_TRUE(controller()->hasFrame());
    const auto& standings = controller()->standings();
    // The wait passes real time for the rows to appear; the virtual clock stands still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return standingRows() == static_cast<int>(standings.size()); })) << "a row per standing";
    ASSERT_EQ(standingRows(), static_cast<int>(standings.size()));
    // Rows count from 1 and standings from 0, so standings[0] belongs to standing1.
    for (std::size_t k = 0; k < standings.size(); ++k) {
        EXPECT_EQ(find(QStringLiteral("standing%1").arg(k + 1))->property("name").toString(), standings[k].name.toUpper());
    }
    // Largest ground first; equal neighbours pass, so 5, 5, 3 counts as sorted.
    EXPECT_TRUE(std::is_sorted(standings.begin(), standings.end(),
                               [](const auto& a, const auto& b) { return a.cells > b.cells; }));
}

TEST_F(TerritoryPanelTest, TheAutoSegmentSwitchesTheAutopilotAndTheChoiceIsKept) {
    showCanvas();
    showPanel(ExtraPanelID::territory);
    QQuickItem* segment = item(QStringLiteral("segment0"));
    EXPECT_EQ(segment->property("label").toString(), QStringLiteral("AUTO"));
    EXPECT_FALSE(segment->property("lit").toBool());
    click(segment);
    EXPECT_TRUE(controller()->autopilot());
    EXPECT_TRUE(segment->property("lit").toBool());
    EXPECT_EQ(text("territoryHelp"), QStringLiteral("AUTOPILOT · A/D OR RIDE TAKES OVER · RIDE Y OFF"));

    closePanel(ExtraPanelID::territory);
    showPanel(ExtraPanelID::territory);
    EXPECT_TRUE(controller()->autopilot()) << "a new game keeps the choice";
    // Looked up again, because the earlier pointer belongs to the panel that was closed.
    click(item(QStringLiteral("segment0")));
    EXPECT_FALSE(controller()->autopilot());
    EXPECT_FALSE(item(QStringLiteral("segment0"))->property("lit").toBool());
}

TEST_F(TerritoryPanelTest, MidGameAtTheDefaultAndTheSmallestWindow) {
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{880, 640}}) {
        SCOPED_TRACE(width);
        showCanvas(width, height);
        showPanel(ExtraPanelID::territory);
        // Key events go to the focused item, so the window has to be active before the first
        // press.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyPress(window.get(), Qt::Key_W);
        // W stays down throughout while D is held for the last 1.5 of each lap's 5.5 seconds, 33
        // seconds in all.
        for (int lap = 0; lap < 6; ++lap) {
            play(4);
            QTest::keyPress(window.get(), Qt::Key_D);
            play(1.5);
            QTest::keyRelease(window.get(), Qt::Key_D);
        }
        QTest::keyRelease(window.get(), Qt::Key_W);
        ASSERT_TRUE(controller()->hasFrame());
        EXPECT_GT(controller()->frame()->owned_cells, 0u);
        const QImage picture = shoot(QStringLiteral("territory-panel-%1x%2").arg(width).arg(height));
        EXPECT_FALSE(picture.isNull());
        // Both panel and window go, so the next size starts a new game in a new window.
        closePanel(ExtraPanelID::territory);
        window.reset();
    }
}

}  // namespace
