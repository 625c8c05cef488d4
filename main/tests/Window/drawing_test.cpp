// The theme's drawing pieces: where pattern lines fall, and what a box and a grid put on screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "Theme/LinePattern.hpp"
#include "Theme/PhosphorGlow.hpp"
#include "support/barrier.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

// Checks the drawing pieces at two levels: plain functions by their results, and QML items by the
// pixels of a grabbed window. The window tests hand a snippet to drawn(), which puts it in a white
// window, waits for a frame and returns the picture; expectPixels then compares single points,
// with some slack for rounding and blending. Where the question is when something is painted, the
// tests read the item's paintCount before and after a change. The picture is null when no window
// came up, so the pixel tests assert on that first.
struct OffsetsCase {
    const char* name;
    double extent;
    double spacing;
    std::vector<double> expected;
};

class PatternLineOffsets : public ::testing::TestWithParam<OffsetsCase> {};

TEST_P(PatternLineOffsets, StartAtZeroAndStopBeforeTheExtent) {
    const OffsetsCase& c = GetParam();
    EXPECT_EQ(patternLineOffsets(c.extent, c.spacing), c.expected);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Lines fall on the multiples of the spacing below the extent: 4 by 3 gives 0 and 3, but 3 by 3
// gives 0 alone, as the end is left out. An extent that is zero, negative, infinite or not a
// number gives none, and so does a spacing that is zero, negative or not a number. An infinite
// spacing leaves just the line at 0. A spacing of 0.25 counts as 1, so an extent of 3 gives 0, 1
// and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternLineOffsets,
    ::testing::Values(OffsetsCase{"EmptyExtent", 0, 3, {}}, OffsetsCase{"OnePoint", 1, 3, {0}},
                      OffsetsCase{"FourBySpacing3", 4, 3, {0, 3}}, OffsetsCase{"ExactlyTheSpacing", 3, 3, {0}},
                      OffsetsCase{"GridOf48", 48, 24, {0, 24}}, OffsetsCase{"NegativeExtent", -5, 3, {}},
                      OffsetsCase{"ZeroSpacing", 10, 0, {}}, OffsetsCase{"NegativeSpacing", 10, -4, {}},
                      OffsetsCase{"SpacingNotANumber", 10, nan, {}}, OffsetsCase{"ExtentNotANumber", nan, 3, {}},
                      OffsetsCase{"InfiniteExtent", inf, 3, {}}, OffsetsCase{"InfiniteSpacing", 10, inf, {0}},
                      // Below a point the lines already touch: drawn as one per point.
                      OffsetsCase{"SpacingBelowAPoint", 3, 0.25, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PatternLineOffsetsBound, ATinySpacingStaysBoundedByTheExtent) {
    // Taken literally, this spacing would ask for 800 / 1e-12 = 8e14 lines; with at least a point
    // between them there are 800.
    EXPECT_EQ(patternLineOffsets(800, 1e-12).size(), 800u);
}

// Draws a scene of the module's pieces in a white window of 120 by 120 and answers what the window shows.
struct DrawingTest : QmlWindowTest {
    QImage drawn(const QByteArray& qml) {
        showDocument("import QtQuick\nimport QtQuick.Window\nimport Pedalwick\nWindow { width: 120; height: 120; "
                     "color: \"white\"; visible: true\n" +
                         qml + "\n}",
                     {}, QUrl(QStringLiteral("qrc:/Pedalwick/scene.qml")));
        // A document that failed to load leaves no window. An ASSERT cannot be used in a function
        // that returns a value, so the null picture passes the failure on.
        if (!window) return QImage();
        EXPECT_TRUE(frameDrawn(*window)) << "the scene drawn";
        return window->grabWindow();
    }
};
using PixelBoxDrawing = DrawingTest;
using LinePatternDrawing = DrawingTest;
using CrtBackgroundDrawing = DrawingTest;
using GlowDrawing = DrawingTest;

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// The colour blended over white at `alpha` of black.
int overWhite(double blackAlpha) { return static_cast<int>(std::lround(255.0 * (1.0 - blackAlpha))); }

// Compares the three colours one by one and leaves alpha out; the text tells which point failed.
void expectNear(QRgb actual, QRgb expected, int slack, const char* where) {
    EXPECT_NEAR(qRed(actual), qRed(expected), slack) << where;
    EXPECT_NEAR(qGreen(actual), qGreen(expected), slack) << where;
    EXPECT_NEAR(qBlue(actual), qBlue(expected), slack) << where;
}

struct PixelCheck {
    int x;
    int y;
    QRgb expected;
    const char* where;
};

// The coordinates are pixels of the picture used as points of the scene, which match at a device
// pixel ratio of 1.
void expectPixels(const QImage& image, int slack, std::initializer_list<PixelCheck> checks) {
    for (const PixelCheck& check : checks) expectNear(image.pixel(check.x, check.y), check.expected, slack, check.where);
}

TEST_F(PixelBoxDrawing, BorderInsideTheBoundsAndAHardShadowFourPointsOut) {
    const QImage image =
        drawn("PixelBox { x: 10; y: 10; width: 40; height: 40; fill: \"#1B0B3B\"; border: \"#25E5FF\"; bevel: false }");
    ASSERT_FALSE(image.isNull());
    const QRgb cyan = rgb(0x25, 0xE5, 0xFF), fill = rgb(0x1B, 0x0B, 0x3B), white = rgb(255, 255, 255);
    // Black at 0.65 over white leaves 255 * 0.35 = 89.25, so each channel is 89.
    const int shade = overWhite(0.65);
    const QRgb shadow = rgb(shade, shade, shade);
    // The box covers 10 to 49 in both directions and its border the outer two points. The shadow
    // is the same square moved by 4, so it covers 14 to 53: 53 is still shadow, 54 is white again,
    // and in row 52 it begins at 14, not 13.
    expectPixels(image, 3,
                 {{10, 30, cyan, "left border, outer point"},
                  {11, 30, cyan, "left border, inner point"},
                  {12, 30, fill, "fill just inside the border"},
                  {49, 30, cyan, "right border"},
                  {9, 30, white, "left of the box"},
                  {50, 30, shadow, "shadow right of the box"},
                  {53, 53, shadow, "shadow at its far corner"},
                  {54, 54, white, "past the shadow"},
                  {13, 52, white, "the shadow starts 4 points in"},
                  {14, 52, shadow, "shadow below the box"}});
}

TEST_F(PixelBoxDrawing, WithAThinBorderTheBevelShowsAlongTheEdges) {
    // The bevel is not switched off here, unlike in the test above, and a border of width 0 leaves
    // its bands uncovered.
    const QImage image = drawn(
        "PixelBox { x: 10; y: 10; width: 40; height: 40; fill: \"#808080\"; border: \"#25E5FF\"; borderWidth: 0 }");
    ASSERT_FALSE(image.isNull());
    const int grey = 0x80;
    // White at 0.22 over the grey: 128 + 127 * 0.22 = 155.94, so 156.
    const int light = static_cast<int>(std::lround(grey + (255 - grey) * 0.22));
    // Black at 0.55 over the grey: 128 * 0.45 = 57.6, so 58.
    const int dark = static_cast<int>(std::lround(grey * (1.0 - 0.55)));
    const QRgb lit = rgb(light, light, light), shaded = rgb(dark, dark, dark);
    // Light falls on the top and leading edges, shade on the other two. Row 12 is plain fill
    // again, so the top band is at most two points wide.
    expectPixels(image, 2,
                 {{30, 10, lit, "top band"},
                  {10, 30, lit, "leading band"},
                  {30, 49, shaded, "bottom band"},
                  {49, 30, shaded, "trailing band"},
                  {30, 12, rgb(grey, grey, grey), "inside the bands"}});
}

TEST_F(LinePatternDrawing, AGridOfStep24HasLinesAtZeroAnd24Only) {
    const QImage image =
        drawn("LinePattern { width: 48; height: 48; spacing: 24; color: \"#FF0000\"; verticalLines: true }");
    ASSERT_FALSE(image.isNull());
    const QRgb red = rgb(255, 0, 0), white = rgb(255, 255, 255);
    // The lines are one point wide: column 24 is red and column 25 white. With verticalLines on,
    // the horizontal ones stay, as the point in row 24 shows. The extent of 48 is left out, so the
    // last line in each direction is at 24.
    expectPixels(image, 1,
                 {{0, 5, red, "vertical line at 0"},
                  {24, 5, red, "vertical line at 24"},
                  {25, 5, white, "beside the line at 24"},
                  {5, 24, red, "horizontal line at 24"},
                  {47, 47, white, "no line at 48"},
                  {48, 5, white, "nothing outside the item"}});
}

TEST_F(LinePatternDrawing, APatternTallerThanOneBandKeepsItsStepAcrossTheBands) {
    const QImage image = drawn("LinePattern { width: 20; height: 110; spacing: 7; color: \"#FF0000\" }");
    ASSERT_FALSE(image.isNull());
    // The pattern must cross at least two band borders for this test to prove anything; a larger
    // band height fails here instead of passing unnoticed.
    ASSERT_GT(110.0, 2 * BandedPaintedItem::bandHeight);
    // Lines are expected at 0, 7, 14 and so on up to 105. A step restarted in a new band would
    // shift them. Rows 110 and 111 lie below the item and must stay white.
    for (int y = 0; y < 112; ++y) {
        const bool line = y < 110 && y % 7 == 0;
        expectNear(image.pixel(10, y), line ? rgb(255, 0, 0) : rgb(255, 255, 255), 1,
                   (std::string(line ? "a line at row " : "no line at row ") + std::to_string(y)).c_str());
    }
}

TEST_F(LinePatternDrawing, ZeroOrNegativeSpacingDrawsNothing) {
    const QImage image =
        drawn("LinePattern { width: 40; height: 40; spacing: 0; color: \"#FF0000\"; verticalLines: true }\n"
              "LinePattern { x: 50; width: 40; height: 40; spacing: -3; color: \"#FF0000\" }");
    ASSERT_FALSE(image.isNull());
    // The corner is where the line at offset 0 would be, the first one any pattern draws.
    expectNear(image.pixel(0, 0), rgb(255, 255, 255), 1, "zero spacing");
    expectNear(image.pixel(50, 0), rgb(255, 255, 255), 1, "negative spacing");
}

TEST_F(CrtBackgroundDrawing, GradientFromDeepToVoidUnderGridAndScanlines) {
    const QImage image = drawn("CRTBackground { anchors.fill: parent }");
    ASSERT_FALSE(image.isNull());
    // Row 1 lies between scanlines (every 4) and off the grid (every 24): the gradient shows plainly; row 4 is
    // a scanline and is darker; column 0 is a grid line and is redder.
    const QRgb top = image.pixel(5, 1), scan = image.pixel(5, 4), grid = image.pixel(0, 2), bottom = image.pixel(5, 118);
    // One row below the top the gradient has hardly moved from its first colour, and the slack
    // takes up the difference; the same holds near the bottom.
    expectNear(top, rgb(0x14, 0x08, 0x2E), 3, "near the top: deep");
    expectNear(bottom, rgb(0x08, 0x04, 0x1A), 3, "near the bottom: void");
    // The scanline is compared with the row right below it, so the gradient itself adds next to
    // nothing to the difference.
    EXPECT_LT(qBlue(scan), qBlue(image.pixel(5, 5)));
    // Both points are in row 2, so the gradient and the scanlines are the same for them and the
    // grid line is what differs.
    EXPECT_GT(qRed(grid), qRed(image.pixel(5, 2)));
}

TEST(GlowKernel, WeighsTwiceTheRadiusPlusOneTapsThatSumToOne) {
    for (double radius : {0.0, 5.0, 7.0, 8.5}) {
        const std::vector<float> kernel = glowKernel(radius);
        // The radius is rounded up before it is doubled: 0 gives 1 tap, 5 gives 11, 7 gives 15,
        // and 8.5 counts as 9 and gives 19.
        ASSERT_EQ(kernel.size(), static_cast<std::size_t>(2 * std::ceil(radius) + 1)) << radius;
        double sum = 0;
        for (float w : kernel) sum += w;
        // Weights that sum to one spread the light without adding to it or losing any.
        EXPECT_NEAR(sum, 1.0, 1e-5) << radius;
        EXPECT_FLOAT_EQ(kernel.front(), kernel.back()) << "symmetric";
        EXPECT_GE(kernel[kernel.size() / 2], kernel.front()) << "highest in the middle";
    }
    // A radius that is not a number ends as a single tap, the same size as for radius 0.
    EXPECT_EQ(glowKernel(std::numeric_limits<double>::quiet_NaN()).size(), 1u);
}

TEST(GlowImage, SpreadsADotEvenlyInTheGlowColourAtItsOpacity) {
    QImage dot(21, 21, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    // The dot sits in the middle of 21 by 21, so a glow of radius 4 reaches from 6 to 14 and stays
    // well within the picture.
    dot.setPixel(10, 10, qRgba(255, 255, 255, 255));
    const QImage glow = glowImage(dot, 4, QColor::fromRgbF(1, 0, 0, 0.5));
    ASSERT_EQ(glow.size(), dot.size());
    const QRgb centre = glow.pixel(10, 10);
    EXPECT_GT(qAlpha(centre), 0);
    // The glow colour's opacity of 0.5 is the ceiling: half of 255, rounded up, is 128.
    EXPECT_LE(qAlpha(centre), 128);
    // The dot is white, so a zero green shows that only its shape is used and the colour is the
    // glow's.
    EXPECT_EQ(qGreen(centre), 0);
    EXPECT_EQ(glow.pixel(7, 10), glow.pixel(13, 10)) << "even left and right";
    EXPECT_EQ(glow.pixel(10, 7), glow.pixel(7, 10)) << "even across and down";
    EXPECT_LT(qAlpha(glow.pixel(7, 10)), qAlpha(centre));
    EXPECT_EQ(qAlpha(glow.pixel(0, 10)), 0) << "nothing beyond the radius";
}

TEST_F(GlowDrawing, LightsAroundTheLettersOnlyWhenTheTextChanges) {
    // The letters are black on black, so any red in the picture comes from the glow.
    const QImage image = drawn("Rectangle { anchors.fill: parent; color: \"black\" }\n"
                               "Text { id: reading; objectName: \"reading\"; x: 20; y: 30; text: \"88\"; "
                               "color: \"black\"; font: Theme.pixel(36, Font.Black)\n"
                               "  Phosphor { objectName: \"glow\"; glow: \"#FF0000\"; radius: 7 } }");
    ASSERT_FALSE(image.isNull());
    auto* reading = item(QStringLiteral("reading"));
    auto* glow = item(QStringLiteral("glow"));
    ASSERT_TRUE(reading && glow);
    // Red shows just beside the letters, none far from them, and the letters stay in front.
    const int middle = 30 + static_cast<int>(reading->baselineOffset()) - 12;
    // The text starts at x 20, so this point is just outside it.
    EXPECT_GT(qRed(image.pixel(19, middle)), 3) << "glow left of the first letter";
    EXPECT_EQ(qRed(image.pixel(100, 5)), 0) << "no glow far away";
    // The item reaches past the text by the radius of 7, which gives the glow room to fade.
    EXPECT_EQ(glow->property("margin").toInt(), 7);

    const int painted = glow->property("paintCount").toInt();
    EXPECT_GE(painted, 1);
    // Setting the same text again must not count as a change.
    reading->setProperty("text", QStringLiteral("88"));
    reading->setProperty("x", 22);  // a frame that moves the reading does not redraw its glow
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_EQ(glow->property("paintCount").toInt(), painted) << "the same text draws nothing";
    reading->setProperty("text", QStringLiteral("89"));
    // The repaint comes with a later frame, so it is waited for; the next line then makes sure
    // that there was exactly one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return glow->property("paintCount").toInt() > painted; })) << "a new text draws";
    EXPECT_EQ(glow->property("paintCount").toInt(), painted + 1);
}

TEST_F(GlowDrawing, AroundABoxWhenItsParentShowsNoText) {
    const QImage image = drawn("Rectangle { anchors.fill: parent; color: \"black\" }\n"
                               "Rectangle { x: 50; y: 50; width: 8; height: 8; color: \"#FF0000\"\n"
                               "  Phosphor { glow: \"#FF0000\"; radius: 5 } }");
    ASSERT_FALSE(image.isNull());
    // The box covers 50 to 57. Point 48 is two away from its edge and 46 is four away, both within
    // the radius of 5, and the nearer one is brighter.
    EXPECT_GT(qRed(image.pixel(48, 54)), qRed(image.pixel(46, 54))) << "fading away from the box";
    EXPECT_GT(qRed(image.pixel(46, 54)), 3) << "left of the box";
    EXPECT_GT(qRed(image.pixel(54, 60)), 3) << "below the box";
    // Row 70 is 13 below the box's last row, out of reach of the radius.
    EXPECT_EQ(qRed(image.pixel(54, 70)), 0) << "beyond the radius";
}

TEST_F(CrtBackgroundDrawing, DrawnOnceNotInEveryFrame) {
    drawn("CRTBackground { objectName: \"crt\"; anchors.fill: parent }\n"
          "Rectangle { objectName: \"mover\"; width: 10; height: 10; color: \"white\" }");
    auto* crt = item(QStringLiteral("crt"));
    auto* mover = item(QStringLiteral("mover"));
    ASSERT_TRUE(crt && mover);
    const int painted = crt->property("paintCount").toInt();
    EXPECT_GE(painted, 1);
    for (int x = 1; x <= 5; ++x) {
        // Moving the other item makes the scene change, so each round has a new frame in which the
        // background could be painted again.
        mover->setX(10 * x);
        ASSERT_TRUE(frameDrawn(*window));  // a new frame each time
    }
    EXPECT_EQ(crt->property("paintCount").toInt(), painted);
    // A new width changes the size of the background, which fills the window, and that does call
    // for painting it again.
    window->resize(130, 120);
    EXPECT_TRUE(QTest::qWaitFor([&] { return crt->property("paintCount").toInt() > painted; }))
        << "a new size draws it again";
    EXPECT_GT(crt->property("paintCount").toInt(), painted) << "a new size draws it again";
}

}  // namespace
