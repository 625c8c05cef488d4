/*
 * Checks the arithmetic behind the chips and the toolbar with plain values, without a window or a
 * store. Places are kept as fractions and turned into points only for a given canvas or room, so
 * the tests go both ways: a drop or a finished drag becomes fractions, and fractions become a
 * centre or an offset. Most of them run a table of cases under SCOPED_TRACE, which names the
 * failing row. Unusable sizes, such as zero or NaN, have their own expectations.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <limits>

#include "Chrome/ChipGeometry.hpp"
#include "Chrome/ToolbarGeometry.hpp"

namespace {

// A panel without a chip place: the last two values are empty. The tests derive placed variants
// from it with withChip.
const PanelState stored{0.4, 0.6, 1.2, 0.9, true, std::nullopt, std::nullopt};

TEST(ChipDrop, PlacesOnTheCanvasOrReturnsToTheBar) {
    const QSizeF canvas(1000, 600);
    struct Case {
        const char* name;
        QPointF end;
        std::optional<double> chipX;
        std::optional<double> chipY;
    };
    // On the canvas each fraction is the drop point over the canvas size, held between 0.03 and
    // 0.97: 1300 / 1000 = 1.3 becomes 0.97. The bar band is the lowest 44 points, so with a height
    // of 600 it starts just past 556; a drop there or further down clears both fractions.
    const Case cases[] = {
        {"middle", {500, 300}, 0.5, 0.5},
        {"top-left corner", {0, 0}, 0.03, 0.03},
        {"beyond the right edge", {1300, 100}, 0.97, 100.0 / 600},
        {"beyond the left and top edges", {-50, -50}, 0.03, 0.03},
        {"exactly on the bar band's top edge stays on the canvas", {200, 556}, 0.2, 556.0 / 600},
        {"just inside the bar band", {200, 556.5}, std::nullopt, std::nullopt},
        {"below the canvas", {200, 900}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PanelState> result = chips::dropped(stored, c.end, canvas);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->chipX, c.chipX);
        EXPECT_EQ(result->chipY, c.chipY);
        // Clearing the chip on both sides leaves the other fields to compare, so a drop that
        // altered one of them would fail.
        EXPECT_EQ(result->withChip(std::nullopt), stored.withChip(std::nullopt)) << "only the chip moves";
    }
}

TEST(ChipDrop, ABarChipDroppedBackStaysInTheBarAndAPlacedOneLeavesIt) {
    const PanelState placed = stored.withChip(QPointF(0.3, 0.3));
    // y = 590 is inside the bar band, so the place (0.3, 0.3) is dropped and the state equals the
    // one without a chip.
    EXPECT_EQ(chips::dropped(placed, {10, 590}, {1000, 600}), stored);
}

TEST(ChipDrop, NothingIsStoredBeforeTheCanvasIsMeasured) {
    // One bad dimension is enough to refuse the drop. NaN needs its own case because every ordered
    // comparison with it is false, so a check such as width <= 0 would let it through.
    for (const QSizeF canvas : {QSizeF(0, 0), QSizeF(800, 0), QSizeF(0, 600), QSizeF(-1, 600),
                                QSizeF(std::numeric_limits<double>::quiet_NaN(), 600)}) {
        SCOPED_TRACE(canvas.width());
        // An empty result means there is nothing to store, which differs from a returned state
        // whose chip fractions are empty: that one sends the chip to the bar.
        EXPECT_FALSE(chips::dropped(stored, {10, 10}, canvas));
    }
}

TEST(ChipPlace, FollowsTheCanvasSize) {
    const PanelState placed = stored.withChip(QPointF(0.5, 0.5));
    EXPECT_EQ(chips::placedCentre(placed, {1000, 600}), QPointF(500, 300));
    EXPECT_EQ(chips::placedCentre(placed, {1200, 800}), QPointF(600, 400));
    PanelState half = placed;
    // A chip counts as placed only when both fractions are set; one alone gives no centre.
    half.chipY.reset();
    EXPECT_FALSE(chips::placedCentre(half, {1000, 600}));
    EXPECT_FALSE(chips::placedCentre(stored, {1000, 600}));
}

TEST(ToolbarRoom, IsTheCanvasLessTheToolbarNeverNegative) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(toolbar::room({1000, 600}, {700, 50}), QSizeF(300, 550));
    // 500 - 700 would be -200 and is raised to 0, while the height still leaves 600 - 50 = 550. In
    // the next line a NaN on either side of the subtraction also ends as 0.
    EXPECT_EQ(toolbar::room({500, 600}, {700, 50}), QSizeF(0, 550));
    EXPECT_EQ(toolbar::room({nan, 600}, {700, nan}), QSizeF(0, 0));
}

TEST(ToolbarPlace, StoredFractionsPlusTheDragHeldWithinTheRoom) {
    const QSizeF room(300, 500);
    struct Case {
        const char* name;
        ToolbarState state;
        QSizeF drag;
        QPointF offset;
    };
    // The offset is fraction × room + drag, then held between 0 and the room. Middle plus a drag:
    // 0.5 × 300 + 20 = 170 and 0.5 × 500 - 30 = 220. Further right, 150 + 900 = 1050 is cut to
    // 300.
    const Case cases[] = {
        {"default: top-left corner", {}, {0, 0}, {0, 0}},
        {"against the far edges", {1, 1, true}, {0, 0}, {300, 500}},
        {"middle plus a drag", {0.5, 0.5, false}, {20, -30}, {170, 220}},
        {"dragged past the right and top edges", {0.5, 0.1, false}, {900, -900}, {300, 0}},
        {"dragged past the left and bottom edges", {0.5, 0.9, false}, {-900, 900}, {0, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolbar::offset(c.state, room, c.drag), c.offset);
    }
    EXPECT_EQ(toolbar::offset({0.7, 0.7, false}, {0, 0}, {40, 40}), QPointF(0, 0)) << "no room: stays at 0";
}

TEST(ToolbarDragEnd, StoresFractionsExactlyZeroOrOneAtTheEdges) {
    const QSizeF room(400, 200);
    struct Case {
        const char* name;
        ToolbarState state;
        QSizeF translation;
        ToolbarState stored;
    };
    // The end offset, held within the room, is divided by the room again. Exactly to the far edge:
    // 0.75 × 400 + 100 = 400, and 400 / 400 = 1. The results are compared with ==, so an edge must
    // give 0 or 1 itself, not a value close to it.
    const Case cases[] = {
        {"inside", {0, 0, false}, {100, 50}, {0.25, 0.25, false}},
        {"past the right and bottom edges", {0.5, 0.5, true}, {1000, 1000}, {1, 1, true}},
        {"past the left and top edges", {0.5, 0.5, false}, {-1000, -1000}, {0, 0, false}},
        {"exactly to the far edge", {0.75, 0.5, false}, {100, 100}, {1, 1, false}},
        {"from the edge back in", {1, 1, false}, {-100, -100}, {0.75, 0.5, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolbar::dragEnded(c.state, c.translation, room), c.stored);
    }
    // The width has no room to divide by and gives 0, whatever was stored before; the height is
    // worked out as usual: (0.5 × 200 + 50) / 200 = 0.75.
    EXPECT_EQ(toolbar::dragEnded({0.6, 0.5, false}, {50, 50}, {0, 200}), (ToolbarState{0, 0.75, false}))
        << "a dimension without room stores 0";
}

TEST(ToolbarTurn, FlipsTheOrientationAndKeepsThePlace) {
    EXPECT_EQ(toolbar::turned({1, 0.25, false}), (ToolbarState{1, 0.25, true}));
    EXPECT_EQ(toolbar::turned({1, 0.25, true}), (ToolbarState{1, 0.25, false}));
}

// The head (30 × 20) and keys (40 × 24, a 6 × 22 divider): one row or column while it fits, further rows below
// (8 apart) or columns to the right (10 apart) only for the items that would pass the canvas, in their order.
TEST(ToolbarArrangement, WrapsOnlyWhatWouldPassTheCanvas) {
    // Sizes differ on purpose: in a row 24 high the head sits at (24 - 20) / 2 = 2 and the divider
    // at (24 - 22) / 2 = 1, so the centring shows in the expected positions.
    const QList<QSizeF> items{{30, 20}, {40, 24}, {40, 24}, {6, 22}, {40, 24}};
    struct Case {
        double extent;
        bool vertical;
        QList<QPointF> positions;
        QSizeF size;
    };
    // At extent 195 the first row ends after the divider, at 30 + 10 + 40 + 10 + 40 + 10 + 6 =
    // 146, and the next starts at 24 + 8 = 32. The column at extent 100 holds 20 + 8 + 24 + 8 + 24
    // = 84; the divider would reach 114, so it opens a column at x = 40 + 10 = 50.
    const Case cases[] = {
        // A row of 30 + 40 + 40 + 6 + 40 and four gaps of 10: 196 wide, centred on its 24-point middle.
        {196, false, {{0, 2}, {40, 0}, {90, 0}, {140, 1}, {156, 0}}, {196, 24}},
        {1000, false, {{0, 2}, {40, 0}, {90, 0}, {140, 1}, {156, 0}}, {196, 24}},
        // One point less: the last key starts a second row.
        {195, false, {{0, 2}, {40, 0}, {90, 0}, {140, 1}, {0, 32}}, {146, 56}},
        {80, false, {{0, 2}, {40, 0}, {0, 32}, {50, 33}, {0, 64}}, {80, 88}},
        // A canvas narrower than any key: one item per row, none dropped.
        {10, false, {{0, 0}, {0, 28}, {0, 60}, {0, 92}, {0, 122}}, {40, 146}},
        // A column of 20 + 24 + 24 + 22 + 24 and four gaps of 8: 146 tall, aligned to its left edge.
        {146, true, {{0, 0}, {0, 28}, {0, 60}, {0, 92}, {0, 122}}, {40, 146}},
        {100, true, {{0, 0}, {0, 28}, {0, 60}, {50, 0}, {50, 30}}, {90, 84}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extent << (c.vertical ? " column" : " row"));
        // The extent limits the width of a row but the height of a column.
        const toolbar::Arrangement arranged = toolbar::arrange(items, c.extent, c.vertical);
        EXPECT_EQ(arranged.positions, c.positions);
        EXPECT_EQ(arranged.size, c.size);
    }
    // Without items no gap may be counted either, so the size is zero.
    EXPECT_EQ(toolbar::arrange({}, 100, false).size, QSizeF(0, 0));
}

}  // namespace
