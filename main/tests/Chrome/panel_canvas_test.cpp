/*
 * Checks how the canvas sorts panels into drawing layers and how dragging, dropping, restoring and
 * removing change the stored layout. The first test calls the layer choice directly; the others
 * drive a real canvas over a layout store and a panels model, with the settings in a temporary
 * directory. Content comes in through the model and placement through the layout store, and the
 * canvas joins both into its layers and states. Chip drags and drops take effect while the layout
 * is being customized, no overlay is on and the canvas has a size, so those tests call edit()
 * first.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QSignalSpy>
#include <QTemporaryDir>

#include "Chrome/CanvasLayers.hpp"
#include "Chrome/PanelCanvas.hpp"
#include "Layout/LayoutStore.hpp"
#include "Panels/PanelsModel.hpp"
#include "Support/Settings.hpp"

namespace {

using canvas::Layer;

TEST(CanvasLayers, EachPanelGoesToOneLayer) {
    const PanelState expanded{0.5, 0.5};
    const PanelState inBar = expanded.withMinimized(true);
    const PanelState placed = inBar.withChip(QPointF(0.2, 0.3));
    struct Case {
        bool shown, removed;
        PanelState state;
        bool dragged;
        Layer layer;
    };
    // Not shown or removed wins over the rest and gives no layer. After that minimized decides: an
    // expanded panel stays in the panel layer even when dragged or when it has a chip place. For a
    // minimized one a drag comes first, then a chip place, and the bar is what remains.
    const Case cases[] = {
        {false, false, expanded, false, Layer::none},     {true, true, expanded, false, Layer::none},
        {true, true, placed, false, Layer::none},         {true, false, expanded, false, Layer::panel},
        {true, false, expanded, true, Layer::panel},      {true, false, inBar, false, Layer::barChip},
        {true, false, placed, false, Layer::placedChip},  {true, false, placed, true, Layer::draggedChip},
        {true, false, inBar, true, Layer::draggedChip},   {true, false, expanded.withChip(QPointF(0.2, 0.3)), false, Layer::panel},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canvas::layerOf(c.shown, c.removed, c.state, c.dragged), c.layer)
            << c.shown << c.removed << c.state.minimized << c.dragged;
    }
    PanelState halfPlaced = inBar;
    halfPlaced.chipX = 0.4;
    EXPECT_EQ(canvas::layerOf(true, false, halfPlaced, false), Layer::barChip) << "a chip place needs both members";
}

// The members are declared in the order they depend on each other: the settings need the
// directory, the layout needs the settings, and the canvas needs the layout and the model.
// Destruction runs in reverse, so the canvas goes first.
struct PanelCanvasTest : ::testing::Test {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    LayoutStore layout{settings};
    PanelsModel panels;
    PanelCanvas canvas{layout, panels};

    // Content in the model is what makes a panel shown; before the first call the canvas counts as
    // empty.
    void show(PanelID id) {
        PanelContent content;
        content.title = panelRawValue(id);
        content.value = QStringLiteral("1");
        panels.setContent(id, content);
    }
    PanelState heart() { return layout.panels().at(PanelID::heartRate); }
    // The size turns positions into fractions of the canvas: a chip at x 300 of 1000 is stored as
    // 0.3.
    void edit() {
        layout.setCustomizing(true);
        canvas.setCanvasSize({1000, 600});
    }
};

TEST_F(PanelCanvasTest, LayersFollowReadingsLayoutAndDrag) {
    EXPECT_TRUE(canvas.empty());
    QSignalSpy layers(&canvas, &PanelCanvas::layersChanged);
    show(PanelID::power);
    show(PanelID::heartRate);
    EXPECT_EQ(canvas.layers(), (QVariantMap{{"power", "panel"}, {"heartRate", "panel"}}));
    EXPECT_FALSE(canvas.empty());
    EXPECT_EQ(layers.count(), 2);

    layout.setPanel(PanelID::heartRate, heart().withMinimized(true));
    EXPECT_EQ(canvas.layers().value("heartRate"), "barChip");
    EXPECT_TRUE(canvas.hasBarChips());
    // The reading for power is still in the model; removal from the layout alone takes its layer
    // away.
    layout.remove(PanelID::power);
    EXPECT_EQ(canvas.layers(), (QVariantMap{{"heartRate", "barChip"}}));

    edit();
    canvas.chipMoved(QStringLiteral("heartRate"), {300, 200});
    EXPECT_EQ(canvas.layers().value("heartRate"), "draggedChip");
    EXPECT_EQ(canvas.draggedChip(), "heartRate");
    EXPECT_EQ(canvas.dragLocation(), QPointF(300, 200));
    EXPECT_FALSE(canvas.hasBarChips());
    canvas.chipDropped(QStringLiteral("heartRate"), {300, 200});
    EXPECT_EQ(canvas.layers().value("heartRate"), "placedChip");
    EXPECT_EQ(canvas.draggedChip(), QString());
    EXPECT_EQ(canvas.states().value("heartRate").toMap().value("chipX"), 0.3);
}

TEST_F(PanelCanvasTest, DropsPlaceChipsInsideTheMarginOrSendThemBackToTheBar) {
    layout.setPanel(PanelID::heartRate, heart().withMinimized(true));
    edit();
    struct Case {
        QPointF at;
        std::optional<double> x, y;
    };
    // A chip place is held between 0.03 and 0.97: x 1200 / 1000 = 1.2 becomes 0.97, while y 300 /
    // 600 stays 0.5. Near the bottom the drop clears the place instead: y 556 is still stored as
    // 556 / 600, y 557 is not, whatever x is.
    const Case cases[] = {
        {{0, 0}, 0.03, 0.03},      {{1200, 300}, 0.97, 0.5},    {{500, 556}, 0.5, 556.0 / 600},
        {{500, 557}, {}, {}},      {{500, 900}, {}, {}},        {{-50, 700}, {}, {}},
    };
    for (const Case& c : cases) {
        // The rows run on one panel in turn, so the fourth row, which expects no place, also
        // proves that the place stored by the third was erased.
        canvas.chipDropped(QStringLiteral("heartRate"), c.at);
        EXPECT_EQ(heart().chipX, c.x) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(heart().chipY, c.y) << c.at.x() << "," << c.at.y();
        EXPECT_TRUE(heart().minimized);
    }
    EXPECT_TRUE(settings.contains(LayoutStore::panelsKey));
}

TEST_F(PanelCanvasTest, NothingChangesWhileNotEditingOrBeforeTheCanvasIsMeasured) {
    layout.setPanel(PanelID::heartRate, heart().withMinimized(true));
    // A copy, compared at the end, so a change by one of the refused calls in between would show.
    const LayoutStore::PanelMap before = layout.panels();
    canvas.chipMoved(QStringLiteral("heartRate"), {300, 200});
    EXPECT_EQ(canvas.draggedChip(), QString()) << "not customizing";
    canvas.chipDropped(QStringLiteral("heartRate"), {300, 200});
    canvas.restore(QStringLiteral("heartRate"));

    layout.setCustomizing(true);
    // An overlay turns editing off although customizing stays on.
    canvas.setOverlay(true);
    EXPECT_FALSE(canvas.editing());
    canvas.chipDropped(QStringLiteral("heartRate"), {300, 200});
    canvas.setOverlay(false);
    // This test sets no canvas size, so a position cannot become a fraction: the drop stores
    // nothing but still ends the drag.
    canvas.chipMoved(QStringLiteral("heartRate"), {300, 200});
    canvas.chipDropped(QStringLiteral("heartRate"), {300, 200});
    EXPECT_EQ(canvas.draggedChip(), QString()) << "every drop ends the drag";
    canvas.chipDropped(QStringLiteral("nonsense"), {300, 200});
    canvas.restore(QStringLiteral("nonsense"));
    canvas.remove(QStringLiteral("nonsense"));
    canvas.setPanelState(QStringLiteral("nonsense"), {{"x", 0.1}, {"y", 0.1}});
    // A known panel with a NaN coordinate is refused just like an unknown name.
    canvas.setPanelState(QStringLiteral("power"), {{"x", qQNaN()}, {"y", 0.1}});
    EXPECT_EQ(layout.panels(), before);
    EXPECT_TRUE(layout.removed().empty());
}

TEST_F(PanelCanvasTest, RestoringKeepsTheChipPlaceAndFramesWriteTheirWholeState) {
    edit();
    // No panel has a reading in this test: restoring, moving and removing work on the layout
    // alone. Restoring clears only the minimized flag, so minimizing again would bring the chip
    // back to (0.2, 0.4).
    layout.setPanel(PanelID::power, layout.panels().at(PanelID::power).withMinimized(true).withChip(QPointF(0.2, 0.4)));
    canvas.restore(QStringLiteral("power"));
    const PanelState power = layout.panels().at(PanelID::power);
    EXPECT_FALSE(power.minimized);
    EXPECT_EQ(power.chipX, 0.2);
    EXPECT_EQ(power.chipY, 0.4);

    canvas.setPanelState(QStringLiteral("cadence"), {{"x", 0.1}, {"y", 0.9}, {"scaleX", 1.5}, {"scaleY", 0.8}});
    EXPECT_EQ(layout.panels().at(PanelID::cadence), (PanelState{0.1, 0.9, 1.5, 0.8}));
    EXPECT_EQ(canvas.states().value("cadence").toMap().value("scaleX"), 1.5);
    EXPECT_TRUE(settings.contains(LayoutStore::panelsKey));

    canvas.remove(QStringLiteral("cadence"));
    EXPECT_EQ(layout.removed(), (std::set<PanelID>{PanelID::cadence}));
}

}  // namespace
