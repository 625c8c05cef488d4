// The territory board as drawn: the void off the board and the grid only on it, cells by owner and mark,
// riders near the canvas drawn and far ones not, speed streaks and the speed bar; the standings' order.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QImage>
#include <QLocale>
#include <QPainter>

#include "TerritoryPanel/TerritoryPalette.hpp"
#include "TerritoryPanel/TerritoryRenderer.hpp"
#include "TerritoryPanel/TerritoryStandings.hpp"

namespace {

namespace tp = territorypalette;
using territory::TerritoryFrame;

constexpr double kCell = 7.5;  // 360 points across 48 cells

// A 50 x 42 window around the player at (x, y) on a 2000-cell board, every cell empty.
TerritoryFrame frameAt(double x, double y) {
    TerritoryFrame frame;
    frame.width = frame.height = 2000;
    frame.x = x;
    frame.y = y;
    // The window starts 25 cells left of the player's cell while the canvas reaches 24, so partly
    // visible cells at the edges are covered. Near a corner it starts off the board: a player at
    // (5, 5) gives -20 and -16.
    frame.view_x = static_cast<std::int32_t>(std::floor(x)) - 25;
    frame.view_y = static_cast<std::int32_t>(std::floor(y)) - 21;
    frame.view_width = 50;
    frame.view_height = 42;
    // Cells are stored row by row, so a cell's index is row * 50 + column within the window, not
    // on the board.
    frame.cells.assign(50 * 42, 0);
    return frame;
}

// Draws into a canvas of 360 x 300 points; `margin` more pixels on the right show what falls beyond it.
QImage draw(const TerritoryFrame& frame, double highlight = 0, double cutFlash = 0, int margin = 0) {
    // The margin widens the image but not the size passed to the drawing, which still takes the
    // canvas as 360 x 300 with the player at (180, 150).
    QImage image(360 + margin, 300, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn or
    // compared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawTerritoryBoard(painter, frame, highlight, cutFlash, QSizeF(360, 300));
    return image;
}

// Mixes each channel as painting a translucent colour over an opaque one does: 100 under 200 at
// 0.35 gives 65 + 70 = 135.
QColor over(const QColor& base, const QColor& top, double opacity) {
    auto mix = [&](int b, int t) { return static_cast<int>(std::lround(b * (1 - opacity) + t * opacity)); };
    return QColor(mix(base.red(), top.red()), mix(base.green(), top.green()), mix(base.blue(), top.blue()));
}

::testing::AssertionResult near(const QImage& image, int x, int y, const QColor& expected) {
    const QColor seen = image.pixelColor(x, y);
    // Two steps of slack in each channel absorb the rounding of blending in a premultiplied
    // format. Alpha is not compared.
    if (std::abs(seen.red() - expected.red()) <= 2 && std::abs(seen.green() - expected.green()) <= 2 &&
        std::abs(seen.blue() - expected.blue()) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << seen.name().toStdString()
                                         << ", expected " << expected.name().toStdString();
}

TEST(TerritoryBoardTest, OffTheBoardOnlyTheVoidShowsAndTheGridStaysOnTheBoard) {
    // The player 5 cells from the top-left corner: the board starts at (142.5, 112.5) on the canvas.
    const QImage image = draw(frameAt(5, 5));
    EXPECT_TRUE(near(image, 10, 10, tp::voidColor));
    // Column -8 would fall at 142.5 - 60 = 82.5, so this pixel would catch a grid that ran on past
    // the board's edge.
    EXPECT_TRUE(near(image, 82, 50, tp::voidColor)) << "a grid column off the board is not drawn above it";
    EXPECT_TRUE(near(image, 100, 172, tp::voidColor)) << "a grid row is not drawn left of the board";
    EXPECT_TRUE(near(image, 300, 250, tp::panelDark));
    const QColor gridLine = over(tp::panelDark, tp::ink, 0.07);
    // Row 8 lies at 112.5 + 8 * 7.5 = 172.5 and column 8 at 142.5 + 60 = 202.5, hence pixels 172
    // and 202.
    EXPECT_TRUE(near(image, 300, 172, gridLine)) << "the grid row 8 on the board";
    EXPECT_TRUE(near(image, 202, 250, gridLine)) << "the grid column 8 on the board";
    // Two separate translucent strokes would add up here to about 0.135 of ink instead of 0.07.
    EXPECT_TRUE(near(image, 202, 172, gridLine)) << "where they cross the line is no brighter";
}

TEST(TerritoryBoardTest, CellsAreColouredByOwnerTrailAndCaptureMark) {
    struct Case {
        const char* name;
        // The low four bits hold the owner, 1 being the player; 0x10 marks a trail and 0x20 a
        // fresh capture. So 0x31 is the player's trail with the capture mark, and the trail wins.
        std::uint8_t byte;
        // Strength of the capture flash. Lime covers the ground at 0.95 for 1 and 0.65 for 0.5; at
        // 0 the owner's usual colour returns.
        double highlight;
        QColor colour;
    };
    const Case cases[] = {
        {"the player's ground", 0x01, 0, over(tp::panelDark, tp::cyan, 0.35)},
        {"a bot's ground", 0x02, 0, over(tp::panelDark, tp::amber, 0.28)},
        {"the sixth owner takes the first bot's colour", 0x07, 0, over(tp::panelDark, tp::amber, 0.28)},
        {"the player's trail", 0x11, 0, over(tp::panelDark, tp::magenta, 0.85)},
        {"a bot's trail", 0x13, 0, over(tp::panelDark, tp::violet, 0.8)},
        {"a trail never shows the capture", 0x31, 1, over(tp::panelDark, tp::magenta, 0.85)},
        {"captured ground while flashing", 0x21, 1, over(tp::panelDark, tp::lime, 0.95)},
        {"captured ground half faded", 0x21, 0.5, over(tp::panelDark, tp::lime, 0.65)},
        {"captured ground after the flash", 0x21, 0, over(tp::panelDark, tp::cyan, 0.35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerritoryFrame frame = frameAt(1004.5, 1004.5);
        // Row 3 of the window, one run over the whole row: board row view_y + 3, canvas y 150 - 22.5 ... 22.5+7.5.
        std::fill_n(frame.cells.begin() + 3 * 50, 50, c.byte);
        const QImage image = draw(frame, c.highlight);
        // The row's top is at 150 + (986 - 1004.5) * 7.5 = 11.25, so 3 points further down gives
        // pixel 14, well inside the cell. Adding 8 lands in the next row, which starts at 18.75.
        const int y = static_cast<int>(150 + (frame.view_y + 3 - frame.y) * kCell + 3);
        // Samples near both ends check that the run spans the canvas.
        EXPECT_TRUE(near(image, 20, y, c.colour));
        EXPECT_TRUE(near(image, 340, y, c.colour));
        EXPECT_TRUE(near(image, 20, y + 8, tp::panelDark)) << "the next row is empty";
    }
}

TEST(TerritoryBoardTest, AFrameWithFewerCellsThanItsWindowDrawsWhatItHas) {
    TerritoryFrame frame = frameAt(1004.5, 1004.5);
    // That is 160 cells where the window calls for 2100, so drawing has to stop at the end of the
    // data and not at the window's size.
    frame.cells.assign(50 * 3 + 10, 0x01);  // three rows and ten cells of the fourth
    const QImage image = draw(frame);
    const auto rowY = [&](int row) { return static_cast<int>(150 + (frame.view_y + row - frame.y) * kCell + 3); };
    const QColor ground = over(tp::panelDark, tp::cyan, 0.35);
    EXPECT_TRUE(near(image, 200, rowY(2), ground));
    // Pixel 30 is in window column 5, and the ten cells end at canvas x 63.75, so pixel 200 in the
    // same row has no data.
    EXPECT_TRUE(near(image, 30, rowY(3), ground)) << "the fourth row's first ten cells";
    EXPECT_TRUE(near(image, 200, rowY(3), tp::panelDark)) << "and nothing after them";
    EXPECT_TRUE(near(image, 30, rowY(4), tp::panelDark));
}

TEST(TerritoryBoardTest, BotsNearTheCanvasAreDrawnAndFarOnesAreNot) {
    // Riders are kept for some way past the edge so that one partly in view is not cut off; the
    // limit lies between 3 and 5 cells.
    for (const auto& [beyond, drawn] : {std::pair{3.0, true}, std::pair{5.0, false}}) {
        SCOPED_TRACE(beyond);
        TerritoryFrame frame = frameAt(1004.5, 1004.5);
        territory::TerritoryRider bot;
        bot.id = 2;
        bot.name = "Kai";
        bot.x = frame.x + 24 + beyond;  // the canvas's right edge lies 24 cells right of the player
        bot.y = frame.y;
        frame.riders.push_back(bot);
        // The extra 120 pixels hold both positions, 382 and 397, which lie beyond the canvas.
        // Without them there would be nothing to sample.
        const QImage image = draw(frame, 0, 0, 120);
        const int x = static_cast<int>(360 + beyond * kCell);
        // The comparison is exact, as the marker's centre is opaque; an undrawn rider leaves the
        // pixel without amber.
        EXPECT_EQ(image.pixelColor(x, 150) == tp::amber, drawn) << image.pixelColor(x, 150).name().toStdString();
    }
}

TEST(TerritoryBoardTest, StreaksShowOnlyAboveTheirLeastLengthAndTheSpeedBarFillsAtSixtyKilometresAnHour) {
    TerritoryFrame frame = frameAt(1004.5, 1004.5);
    // This point is 20 to the left of the player's centre. A streak of 0.29 points cannot reach it
    // and one of 28.5 crosses it.
    const QColor board = draw(frame).pixelColor(160, 150);
    frame.speed_mps = 0.1;  // 0.29 points of streak: none
    EXPECT_EQ(draw(frame).pixelColor(160, 150), board);
    frame.speed_mps = 10;  // 28.5 points behind the marker
    EXPECT_NE(draw(frame).pixelColor(160, 150), board);

    // The bar: 60 points under the speed line, 13 below its top.
    const int barY = static_cast<int>(150 + 1.4 * kCell + 4 + 16 + 13 + 1);
    const QColor emptyBar = over(tp::panelDark, tp::ink, 0.15);
    // The bar runs from x 150 to 210. At 30 km/h the fill ends at 180, so pixel 208 still has the
    // empty colour; at 60 it is filled, and 90 must not push the fill past 210.
    for (const auto& [kmh, fullAtEnd] : {std::pair{30.0, false}, std::pair{60.0, true}, std::pair{90.0, true}}) {
        frame.speed_mps = kmh / 3.6;
        const QImage image = draw(frame);
        // Not matching the empty colour stands for being filled, so the fill's own colour is left
        // open.
        EXPECT_NE(bool(near(image, 180 + 28, barY, emptyBar)), fullAtEnd) << kmh;
        EXPECT_TRUE(near(image, 180 + 31, barY, tp::panelDark)) << "the bar ends at 60 points";
    }
}

TEST(TerritoryStandingsTest, MostGroundFirstWithTiesInFrameOrderAndThePlayerAfterTheBots) {
    TerritoryFrame frame;
    frame.owned_cells = 40;
    const std::pair<const char*, std::uint32_t> bots[] = {{"Ana", 12}, {"Bo", 40}, {"Cy", 90}, {"Di", 12}};
    // Bots are numbered from 2 because 1 is the player, whose cells come from the frame itself and
    // not from a rider.
    std::uint8_t id = 2;
    for (const auto& [name, cells] : bots) {
        territory::TerritoryRider rider;
        rider.id = id++;
        rider.name = name;
        rider.owned_cells = cells;
        frame.riders.push_back(rider);
    }
    std::vector<std::pair<QString, std::uint32_t>> order;
    for (const TerritoryStanding& row : territoryStandings(frame)) order.emplace_back(row.name, row.cells);
    // You and Bo tie at 40 and the bot goes first; Ana and Di tie at 12 and keep the order in
    // which they were added.
    const std::vector<std::pair<QString, std::uint32_t>> expected = {
        {"Cy", 90}, {"Bo", 40}, {"You", 40}, {"Ana", 12}, {"Di", 12}};
    EXPECT_EQ(order, expected);
    // Cy was added third and so has id 4: the colour follows the rider's id, not the place in the
    // standings.
    EXPECT_EQ(territoryStandings(frame)[0].color, tp::ownerColor(4));
    EXPECT_TRUE(territoryStandings(frame)[2].isPlayer);

    // The grouping mark comes from the default locale, so one with a comma is set first. The
    // default is shared by the whole process, and is set to the C locale afterwards to keep this
    // choice out of later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(tp::count(12345), QStringLiteral("12,345"));
    EXPECT_EQ(tp::count(999), QStringLiteral("999"));
    QLocale::setDefault(QLocale::c());
}

}  // namespace
