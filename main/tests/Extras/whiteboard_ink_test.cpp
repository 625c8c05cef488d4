// The whiteboard's picture, pixel by pixel: pencil dots and lines in cyan, the eraser clearing, strokes in
// order, wiping.
#include <gtest/gtest.h>

#include <QColor>

#include "Extras/WhiteboardInk.hpp"

namespace {

// Draws strokes into a WhiteboardInk and reads single pixels back. A stroke is begin, any number
// of extend calls and end; the picture can be read after each stroke, and the list of strokes is
// kept beside it, eraser strokes included. Undrawn and erased pixels are fully transparent, so the
// tests tell ink from no ink by alpha, and drawn ones by the exact opaque cyan.
const QRgb cyan = qRgb(0x25, 0xE5, 0xFF);

struct WhiteboardInkTest : ::testing::Test {
    WhiteboardInk ink;
    // At scale 1.0 one point is one pixel, so stroke coordinates and pixel positions agree.
    void SetUp() override { ink.setSize(QSize(420, 220), 1.0); }

    QRgb at(int x, int y) const { return ink.image().pixel(x, y); }
    bool clearAt(int x, int y) const { return qAlpha(at(x, y)) == 0; }
    // Needs at least one point, because the first is dereferenced without a check; one point alone
    // makes a dot.
    void stroke(WhiteboardTool tool, std::initializer_list<QPointF> points) {
        auto it = points.begin();
        ink.begin(*it, tool);
        for (++it; it != points.end(); ++it) ink.extend(*it);
        ink.end();
    }
};

TEST_F(WhiteboardInkTest, AClickLeavesADotOfTheToolsWidth) {
    // (100.5, 50.5) is the centre of pixel (100, 50). With radius 1.5 the dot spans x 99 to 102
    // and y 49 to 52, so pixel 103 and row 47 lie outside.
    stroke(WhiteboardTool::pencil, {{100.5, 50.5}});
    EXPECT_EQ(at(100, 50), cyan);
    EXPECT_TRUE(clearAt(103, 50)) << "diameter 3";
    EXPECT_TRUE(clearAt(100, 47));
    ASSERT_EQ(ink.strokes().size(), 1);
    EXPECT_EQ(ink.strokes()[0].points.size(), 1);
    EXPECT_EQ(ink.strokes()[0].lineWidth, 3);
}

TEST_F(WhiteboardInkTest, ThePencilDrawsThroughEveryPoint) {
    stroke(WhiteboardTool::pencil, {{20.5, 20.5}, {200.5, 20.5}, {200.5, 120.5}});
    for (int x : {21, 60, 150, 199}) EXPECT_EQ(at(x, 20), cyan) << x;
    for (int y : {40, 100, 119}) EXPECT_EQ(at(200, y), cyan) << y;
    // Inside the triangle of the three points: a filled path would colour it.
    EXPECT_TRUE(clearAt(100, 60));
    EXPECT_TRUE(clearAt(100, 24));
}

TEST_F(WhiteboardInkTest, TheEraserClearsARoundSpotAndALaterPencilShowsAgain) {
    stroke(WhiteboardTool::pencil, {{10.5, 100.5}, {300.5, 100.5}});
    // Radius 13 around x 150 clears 137 to 163, so 140 is gone while 130 and 170 keep their ink.
    stroke(WhiteboardTool::eraser, {{150, 100}});
    EXPECT_TRUE(clearAt(150, 100));
    EXPECT_TRUE(clearAt(140, 100)) << "radius 13";
    EXPECT_EQ(at(130, 100), cyan);
    EXPECT_EQ(at(170, 100), cyan);
    EXPECT_EQ(ink.strokes()[1].lineWidth, 26);

    stroke(WhiteboardTool::pencil, {{150.5, 80.5}, {150.5, 120.5}});
    EXPECT_EQ(at(150, 100), cyan);
    // Inside the erased spot but beside the new line, which covers x 149 to 152: the old ink must
    // not come back.
    EXPECT_TRUE(clearAt(145, 100));

    stroke(WhiteboardTool::eraser, {{400, 200}, {410, 210}});
    EXPECT_TRUE(clearAt(405, 205)) << "erasing nothing changes nothing";
}

TEST_F(WhiteboardInkTest, TheGrownPictureEqualsTheStrokesDrawnAgain) {
    stroke(WhiteboardTool::pencil, {{10, 10}, {80, 60}, {150, 20}, {200, 190}});
    stroke(WhiteboardTool::eraser, {{60, 40}, {160, 60}});
    stroke(WhiteboardTool::pencil, {{100.5, 5.5}, {100.5, 200.5}});
    // QImage copies share their data until one is written to, so this one keeps the picture as it
    // grew stroke by stroke.
    const QImage grown = ink.image();
    // The size changes and changes back, so the picture compared below is made from the stored
    // strokes at the first size.
    ink.setSize(QSize(420, 221), 1.0);
    ink.setSize(QSize(420, 220), 1.0);
    int differing = 0;
    for (int y = 0; y < 220; ++y) {
        for (int x = 0; x < 420; ++x) {
            const QRgb a = grown.pixel(x, y), b = ink.image().pixel(x, y);
            if (std::abs(qAlpha(a) - qAlpha(b)) > 90) ++differing;
        }
    }
    // Only the anti-aliased rims of the joints may differ.
    EXPECT_LT(differing, 40);
}

TEST_F(WhiteboardInkTest, ClearWipesEverythingAndAStrokeKeepsTheToolItBeganWith) {
    ink.begin({50, 50}, WhiteboardTool::pencil);
    ink.extend({60, 50});
    ink.end();
    ink.clear();
    EXPECT_TRUE(ink.strokes().isEmpty());
    EXPECT_TRUE(clearAt(55, 50));

    ink.begin({50, 50}, WhiteboardTool::pencil);
    ink.extend({90, 50});
    // current() holds a stroke between begin and end, and nothing after end.
    EXPECT_EQ(ink.current()->tool, WhiteboardTool::pencil);
    ink.end();
    EXPECT_FALSE(ink.current());
    EXPECT_EQ(at(70, 50), cyan);
}

}  // namespace
