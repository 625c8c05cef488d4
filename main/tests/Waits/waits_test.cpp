// The waits the window tests stand on: a condition asked once a round, whose answer stands once it holds; a frame
// counted only when it was prepared after it was asked for, not one the render thread was already drawing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "support/barrier.hpp"
#include "support/http_peer.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

TEST(SpinUntilTest, AConditionIsAskedOnceARoundAndNotAgainOnceItHolds) {
    // It holds at its third asking only, as a check that waits for a frame may find the views moved on.
    int asked = 0;
    EXPECT_TRUE(spinUntil([&] { return ++asked == 3; }, 5'000));
    EXPECT_EQ(asked, 3);

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(spinUntil([] { return false; }, 100));
    EXPECT_GE(timer.elapsed(), 100);
}

using FrameDrawnTest = QmlWindowTest;

TEST_F(FrameDrawnTest, AFrameAlreadyOnItsWayWhenAskedIsNotTheOneCounted) {
    show(R"(
        property int rows: 1
        Column {
            objectName: "column"
            Repeater { model: root.rows; Rectangle { width: 40; height: 20; color: "white" } }
        })",
         200, 200);
    QQuickItem* column = item(QStringLiteral("column"));
    ASSERT_TRUE(column);
    ASSERT_TRUE(frameDrawn(*window));
    ASSERT_EQ(column->height(), 20);

    // The render thread draws while the test runs: the news that a frame prepared before the rows came has been
    // shown arrives as soon as the wait begins.
    window->setProperty("rows", 3);
    QTimer::singleShot(0, window.get(), [this] { emit window->frameSwapped(); });
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_EQ(column->height(), 60) << "the frame counted laid out the rows the view was given before";
}

}  // namespace
