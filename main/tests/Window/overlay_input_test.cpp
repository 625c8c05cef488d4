// Overlay mode's click-through: the window's X11 input shape follows the reported frames.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRasterWindow>
#include <QTest>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "Window/OverlayInput.hpp"

namespace {

// The first frame spans 10.5 to 30.5 on both axes, so it takes in the pixels 10 to 30, partly
// covered ones included. The third ends at x 45 and y 20, which makes 44 its last column.
TEST(OverlayInputRegion, IsTheUnionOfTheFramesInWholePixels) {
    const QRegion region = overlayInputRegion({QRectF(10.5, 10.5, 20, 20), QRectF(100, 0, 0, 10), QRectF(15, 15, 30, 5)});
    EXPECT_TRUE(region.contains(QPoint(10, 10)));
    EXPECT_TRUE(region.contains(QPoint(30, 30)));  // 10.5 + 20 reaches into pixel 30
    EXPECT_TRUE(region.contains(QPoint(44, 16)));
    EXPECT_FALSE(region.contains(QPoint(100, 5)));  // an empty frame adds nothing
    EXPECT_FALSE(region.contains(QPoint(50, 50)));
    EXPECT_TRUE(overlayInputRegion({}).isEmpty());
}

std::vector<QRect> inputShape(QWindow& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    // Asks the X server what it holds for the window instead of trusting what OverlayInput was
    // told.
    auto cookie = xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(window.winId()), XCB_SHAPE_SK_INPUT);
    xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(c, cookie, nullptr);
    std::vector<QRect> rects;
    if (!reply) return rects;
    const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
        rects.emplace_back(r[i].x, r[i].y, r[i].width, r[i].height);
    // The reply is the caller's to free, and `r` points into it, so the rectangles are copied out
    // first.
    free(reply);
    return rects;
}

TEST(OverlayInputShape, TakesClicksOnlyInsideTheFramesWhilePassingThrough) {
    // The interface is null on other platforms, and inputShape uses it without a check.
    if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) GTEST_SKIP() << "not on X11";
    QRasterWindow window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    OverlayInput input;
    input.setWindow(&window);
    EXPECT_EQ(inputShape(window), (std::vector<QRect>{QRect(0, 0, 300, 200)}));  // off: the whole window

    // Frames reported while pass-through is off must still count once it is turned on.
    input.setFrames({QRectF(20, 30, 100, 40)});
    input.setPassThrough(true);
    EXPECT_EQ(inputShape(window), (std::vector<QRect>{QRect(20, 30, 100, 40)}));

    input.setFrames({});  // no frames: every click passes through
    EXPECT_TRUE(inputShape(window).empty());

    // Turning it off gives back the whole window, even with an empty frame list.
    input.setPassThrough(false);
    EXPECT_EQ(inputShape(window), (std::vector<QRect>{QRect(0, 0, 300, 200)}));
}

}  // namespace
