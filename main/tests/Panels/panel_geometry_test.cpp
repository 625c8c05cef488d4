/*
 * Checks the arithmetic that moves, resizes and draws panels on a canvas. A panel's state holds
 * its centre as fractions of the canvas and one scale for each axis. The live functions give what
 * is drawn during a gesture, and the end functions turn the finished gesture into the next state,
 * or into nothing if the canvas has no usable size. fitBox then shifts or shrinks a drawn box to
 * keep it on the canvas and off the toolbar. The last test covers PanelFrameMath, which offers the
 * same steps with states as variant maps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Panels/PanelGeometry.hpp"

namespace {

using namespace panel_geometry;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// On this canvas a tenth is 100 points across and 60 points down.
const Size canvas{1000, 600};

// The chip position is set to values of its own so that a test can see whether an operation
// carries it along unchanged.
PanelState at(double x, double y, double sx = 1, double sy = 1) {
    PanelState s;
    s.x = x;
    s.y = y;
    s.scaleX = sx;
    s.scaleY = sy;
    s.chipX = 0.3;
    s.chipY = 0.9;
    return s;
}

TEST(PanelGeometryTest, ClampsKeepEveryStoredNumberFinite) {
    // Scales stay within 0.5 to 3 and fractions within 0.05 to 0.95. Infinities end at the nearer
    // limit, while NaN, which has no nearer limit, becomes the neutral value: scale 1 or the
    // middle, 0.5.
    const std::tuple<double, double, double> cases[] = {
        // input, clampScale, clamp01
        {0.2, 0.5, 0.2}, {0.01, 0.5, 0.05}, {1.0, 1.0, 0.95}, {4.0, 3.0, 0.95},
        {-inf, 0.5, 0.05}, {inf, 3.0, 0.95}, {nan, 1.0, 0.5},
    };
    for (const auto& [in, scale, fraction] : cases) {
        EXPECT_EQ(clampScale(in), scale) << in;
        EXPECT_EQ(clamp01(in), fraction) << in;
    }
}

// The translation is how far the gesture went, the base is the size at scale 1, and the scale is
// the one before the gesture.
struct ResizeCase {
    ResizeEdge edge;
    Size translation;
    Size base;
    Size scale;
    ResizeLive expected;
};

TEST(PanelGeometryTest, LiveResizeKeepsTheOppositeEdge) {
    // Growing by 30 on a base of 216 adds 30 / 216 to the scale and moves the centre by half, 15,
    // so the opposite edge stays put. Dragging the leading edge by -30 also grows the box, but
    // moves the centre to the left. A side edge ignores travel along the other axis, such as the
    // 50 in the first case. The limits bound only the centre: dScale itself is returned unclamped.
    const ResizeCase cases[] = {
        {ResizeEdge::trailing, {30, 50}, {216, 104}, {1, 1}, {{30.0 / 216, 0}, {15, 0}}},
        {ResizeEdge::leading, {-30, 0}, {216, 104}, {1, 1}, {{30.0 / 216, 0}, {-15, 0}}},
        {ResizeEdge::top, {99, -52}, {216, 104}, {1, 1}, {{0, 0.5}, {0, -26}}},
        {ResizeEdge::bottom, {0, 52}, {216, 104}, {1, 1}, {{0, 0.5}, {0, 26}}},
        {ResizeEdge::bottomLeading, {-40, 20}, {216, 104}, {1, 1}, {{40.0 / 216, 20.0 / 104}, {-20, 10}}},
        {ResizeEdge::topTrailing, {216, -104}, {216, 104}, {1, 1}, {{1, 1}, {108, -52}}},
        {ResizeEdge::topLeading, {-10, -10}, {216, 104}, {1, 1}, {{10.0 / 216, 10.0 / 104}, {-5, -5}}},
        // Past scale 3 the centre moves only as far as the scale up to 3 allows.
        {ResizeEdge::bottomTrailing, {1000, 0}, {216, 104}, {2.5, 1}, {{1000.0 / 216, 0}, {0.5 * 216 * 0.5, 0}}},
        // Below 0.5 likewise.
        {ResizeEdge::trailing, {-216, 0}, {216, 104}, {1, 1}, {{-1, 0}, {-0.5 * 216 * 0.5, 0}}},
        // A base below 1 point counts as 1.
        {ResizeEdge::trailing, {1, 0}, {0, 0.5}, {1, 1}, {{1, 0}, {0.5, 0}}},
    };
    for (const auto& c : cases) {
        const ResizeLive got = live(c.edge, c.translation, c.base, c.scale);
        EXPECT_NEAR(got.dScale.width, c.expected.dScale.width, 1e-9) << static_cast<int>(c.edge);
        EXPECT_NEAR(got.dScale.height, c.expected.dScale.height, 1e-9) << static_cast<int>(c.edge);
        EXPECT_NEAR(got.dCenter.width, c.expected.dCenter.width, 1e-9) << static_cast<int>(c.edge);
        EXPECT_NEAR(got.dCenter.height, c.expected.dCenter.height, 1e-9) << static_cast<int>(c.edge);
    }
}

TEST(PanelGeometryTest, EndOfAMoveStoresTheClampedCentre) {
    // 500 + 100 gives 600 of 1000, and 300 - 60 gives 240 of 600. The pair of NaN and infinity
    // ends in the middle on both axes, although clamp01 alone would take infinity to 0.95.
    const std::tuple<Size, double, double> cases[] = {
        {{100, -60}, 0.6, 0.4}, {{-900, 0}, 0.05, 0.5}, {{900, 900}, 0.95, 0.95}, {{nan, inf}, 0.5, 0.5},
    };
    for (const auto& [translation, x, y] : cases) {
        const auto next = endMove(at(0.5, 0.5, 1.2, 0.8), canvas, translation);
        ASSERT_TRUE(next);
        EXPECT_DOUBLE_EQ(next->x, x);
        EXPECT_DOUBLE_EQ(next->y, y);
        EXPECT_EQ(next->scaleX, 1.2);
        EXPECT_EQ(next->scaleY, 0.8);
        EXPECT_EQ(next->chipX, 0.3);
        EXPECT_EQ(next->chipY, 0.9);
    }
    // Without a finite, positive width and height the centre cannot be written as a fraction, so
    // nothing is returned to store.
    EXPECT_FALSE(endMove(at(0.5, 0.5), {0, 600}, {10, 10}));
    EXPECT_FALSE(endMove(at(0.5, 0.5), {1000, 0}, {10, 10}));
    EXPECT_FALSE(endMove(at(0.5, 0.5), {nan, 600}, {10, 10}));
}

TEST(PanelGeometryTest, EndOfAPinchScalesAboutTheCentre) {
    // The start scales are 1 and 2, and each axis is clamped by itself: a pinch by 4 gives 4 and
    // 8, both cut to 3, so the proportions can change at a limit. NaN leaves the scales as they
    // were.
    const std::tuple<double, double, double> cases[] = {
        {4, 3, 3}, {0.2, 0.5, 0.5}, {1.5, 1.5, 3}, {nan, 1, 2}, {inf, 3, 3},
    };
    for (const auto& [m, sx, sy] : cases) {
        const PanelState next = endPinch(at(0.3, 0.7, 1, 2), m);
        EXPECT_EQ(next.scaleX, sx) << m;
        EXPECT_EQ(next.scaleY, sy) << m;
        EXPECT_EQ(next.x, 0.3);
        EXPECT_EQ(next.y, 0.7);
    }
}

TEST(PanelGeometryTest, EndOfAResize) {
    const auto right = endResize(at(0.5, 0.5), canvas, ResizeEdge::trailing, {30, 0}, baseSize);
    ASSERT_TRUE(right);
    EXPECT_DOUBLE_EQ(right->scaleX, 1 + 30.0 / 216);
    EXPECT_DOUBLE_EQ(right->x, (500 + 15) / 1000.0);
    EXPECT_EQ(right->scaleY, 1);
    EXPECT_EQ(right->y, 0.5);

    // The centre moves by half the travel on both axes: 500 - 20 = 480 and 300 + 10 = 310.
    const auto corner = endResize(at(0.5, 0.5), canvas, ResizeEdge::bottomLeading, {-40, 20}, baseSize);
    EXPECT_DOUBLE_EQ(corner->x, 480 / 1000.0);
    EXPECT_DOUBLE_EQ(corner->y, 310 / 600.0);
    EXPECT_DOUBLE_EQ(corner->scaleY, 1 + 20.0 / 104);

    // The scale stops at 3, so the width grows by only 2 × 216 and the centre moves by half of
    // that, 216, whatever the travel of 5000.
    const auto huge = endResize(at(0.5, 0.5), canvas, ResizeEdge::trailing, {5000, 0}, baseSize);
    EXPECT_EQ(huge->scaleX, 3);
    EXPECT_DOUBLE_EQ(huge->x, (500 + 2 * 216 * 0.5) / 1000.0);

    EXPECT_FALSE(endResize(at(0.5, 0.5), {0, 0}, ResizeEdge::top, {0, 30}, baseSize));
}

TEST(PanelGeometryTest, DrawnBoxIsTheScaledBox) {
    LiveState live;
    live.dragOffset = {10, -20};
    live.pinchScale = 2;
    // The centre moves to 510, 280 and the size doubles to 432 × 208; half of that taken off the
    // centre gives the corner.
    const Rect box = drawnBox(at(0.5, 0.5), canvas, live, {216, 104});
    EXPECT_EQ(box, (Rect{510 - 216, 280 - 104, 432, 208}));

    live = {};
    live.pinchScale = 10;
    live.resize = {{1, 0}, {0, 0}};
    // The limit holds for the pinch and the resize taken together, so the drawn scale cannot pass
    // what the end of the gesture would store.
    const Size drawn = drawnScale(at(0.5, 0.5, 1, 1), live);
    EXPECT_EQ(drawn, (Size{3, 3}));
}

TEST(PanelGeometryTest, ABoxThatDoesNotFitIsDrawnInsideAndClearOfTheToolbar) {
    // The shadow needs room only at the right and the bottom: a box 216 wide may start at 1000 -
    // 216 - 5 = 779 at most, yet may touch the left edge at 0.
    const Size shadow{5, 5};
    const Rect toolbar{8, 8, 700, 110};  // a wrapped row at the top left, its shadow and air included
    const Rect none{};
    const double big = 1000.0 / 1205;    // what brings 1200 × 700 and its shadow into 1000 × 600
    const double under = 482.0 / 565;    // what brings 500 × 560 and its shadow under the toolbar
    const struct {
        const char* name;
        Rect box;
        Rect keepOut;
        Rect drawn;
        double factor;
    } cases[] = {
        {"inside, nothing to keep clear of", {100, 300, 216, 104}, none, {100, 300, 216, 104}, 1},
        {"half out on the left", {-108, 300, 216, 104}, none, {0, 300, 216, 104}, 1},
        {"out at the bottom right, shadow and all", {900, 550, 216, 104}, none, {779, 491, 216, 104}, 1},
        {"bigger than the canvas: smaller", {-50, -40, 1200, 700}, none, {0, 600 - 705 * big, 1200 * big, 700 * big},
         big},
        {"under the toolbar: below it", {100, 20, 216, 104}, toolbar, {100, 118, 216, 104}, 1},
        {"under its right end: beside it moves less", {650, 20, 216, 104}, toolbar, {708, 20, 216, 104}, 1},
        {"beside it already", {760, 20, 216, 104}, toolbar, {760, 20, 216, 104}, 1},
        {"no room beside it: below", {600, 20, 390, 104}, toolbar, {600, 118, 390, 104}, 1},
        {"out of the canvas and under it", {-100, -50, 216, 104}, toolbar, {0, 118, 216, 104}, 1},
        {"too tall to fit below: beside it", {100, 20, 216, 560}, toolbar, {708, 20, 216, 560}, 1},
        {"no room below or beside: smaller, below", {100, 20, 500, 560}, toolbar,
         {350 - 250 * under, 118, 500 * under, 560 * under}, under},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Fit fit = fitBox(c.box, shadow, canvas, c.keepOut);
        EXPECT_NEAR(fit.box.x, c.drawn.x, 1e-9);
        EXPECT_NEAR(fit.box.y, c.drawn.y, 1e-9);
        EXPECT_NEAR(fit.box.width, c.drawn.width, 1e-9);
        EXPECT_NEAR(fit.box.height, c.drawn.height, 1e-9);
        EXPECT_NEAR(fit.factor, c.factor, 1e-12);
    }
    // Nothing to fit into, or no box to fit: drawn as it is.
    EXPECT_EQ(fitBox({-100, 0, 216, 104}, shadow, {0, 0}, none), (Fit{{-100, 0, 216, 104}, 1}));
    // Only the factor is compared, since a box with NaN in it would not equal even itself.
    EXPECT_EQ(fitBox({nan, 300, 216, 104}, shadow, canvas, none).factor, 1);
    EXPECT_EQ(fitBox({100, 300, inf, 104}, shadow, canvas, toolbar).factor, 1);
}

}  // namespace

#include "Panels/PanelFrameMath.hpp"

namespace {

TEST(PanelFrameMathTest, StatesTravelAsMapsAndEmptyCanvasesWriteNothing) {
    PanelFrameMath math;
    // The map has no chip position, and the result must not gain one: a missing key stays missing
    // and does not turn into a default.
    const QVariantMap state{{"x", 0.5}, {"y", 0.5}, {"scaleX", 1.0}, {"scaleY", 1.0}, {"minimized", false}};
    const QVariant moved = math.endMove(state, 1000, 600, 100, 0);
    ASSERT_TRUE(moved.isValid());
    EXPECT_DOUBLE_EQ(moved.toMap()["x"].toDouble(), 0.6);
    EXPECT_FALSE(moved.toMap().contains("chipX"));
    // An invalid variant stands for the empty optional. The edge arrives as a plain number, so one
    // that names no edge, such as 99, has to be turned down in the same way.
    EXPECT_FALSE(math.endMove(state, 0, 600, 100, 0).isValid());
    EXPECT_FALSE(math.endResize(state, 1000, 0, 3, 30, 0, 216, 104).isValid());
    EXPECT_FALSE(math.endResize(state, 1000, 600, 99, 30, 0, 216, 104).isValid());

    QVariantMap chipped = state;
    chipped["chipX"] = 0.2;
    chipped["chipY"] = 0.8;
    const QVariantMap min = math.minimized(chipped);
    EXPECT_EQ(min["minimized"], true);
    EXPECT_EQ(min["chipX"], 0.2);
    // Going through the map and back may change nothing but the minimized flag.
    EXPECT_EQ(PanelFrameMath::stateFromMap(min), PanelFrameMath::stateFromMap(chipped).withMinimized(true));
    const QVariantMap live = math.live(3, 30, 0, 216, 104, 1, 1);
    EXPECT_DOUBLE_EQ(live["dCenterWidth"].toDouble(), 15);
}

}  // namespace
