// An item whose picture is drawn anew many times a second: each new picture shows where the item lies, across
// its bands, once per request; nothing shows without a picture; a hidden item draws nothing until shown; a
// smaller item leaves nothing behind. And the panel scanline rows such pictures draw.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTest>
#include <QtQml/qqml.h>
#include <string>

#include "Theme/LinePattern.hpp"
#include "Theme/SwappedPictureItem.hpp"
#include "support/barrier.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

// A picture of one colour with a black row 41 points down, just inside the second band.
class StripedPicture : public SwappedPictureItem {
    Q_OBJECT
    Q_PROPERTY(QColor color MEMBER color_)
    Q_PROPERTY(bool ready MEMBER ready_)
    Q_PROPERTY(int pictures READ pictureCount)
public:
    Q_INVOKABLE void repaint() { showNewPicture(); }

protected:
    bool hasPicture() const override { return ready_; }
    void drawPicture(QPainter& painter, QSizeF size) override {
        painter.fillRect(QRectF(QPointF(0, 0), size), color_);
        painter.fillRect(QRectF(0, 41, size.width(), 1), Qt::black);
    }

private:
    QColor color_ = Qt::red;
    bool ready_ = true;
};

// On each scene graph the application may draw with: Qt Quick's software renderer (no GPU) and OpenGL.
struct SwappedPictureTest : QmlWindowTest, ::testing::WithParamInterface<QSGRendererInterface::GraphicsApi> {
    SwappedPictureTest() : before(QQuickWindow::graphicsApi()) {
        QQuickWindow::setGraphicsApi(GetParam());
        qmlRegisterType<StripedPicture>("PedalwickTest", 1, 0, "StripedPicture");
    }
    ~SwappedPictureTest() override {
        window.reset();
        QQuickWindow::setGraphicsApi(before);
    }

    // A white window of 120 by 140 with the picture at (15, 27) in the window, 60 by 90.
    QQuickItem* showPicture(const QByteArray& properties = {}) {
        showDocument("import QtQuick\nimport QtQuick.Window\nimport PedalwickTest\n"
                     "Window { width: 120; height: 140; color: \"white\"; visible: true\n"
                     "  Item { x: 10; y: 20\n"
                     "    StripedPicture { objectName: \"picture\"; x: 5; y: 7; width: 60; height: 90\n" +
                     properties + "\n} } }");
        EXPECT_TRUE(window && frameDrawn(*window)) << "the window drawn";
        return item(QStringLiteral("picture"));
    }
    // What the display shows: grabbing the window renders the whole scene afresh, and would hide a node the
    // window's own frames draw in the wrong place.
    QImage onScreen() { return window->screen()->grabWindow(window->winId()).toImage(); }
    QRgb at(int x, int y) { return onScreen().pixel(x, y); }
    const QSGRendererInterface::GraphicsApi before;
    // Whether (x, y) shows `colour` within two seconds (the display shows a frame a little after it is drawn).
    bool shows(int x, int y, QRgb colour) {
        return QTest::qWaitFor([&] { return at(x, y) == colour; }, 2000);
    }
};

TEST_P(SwappedPictureTest, EachNewPictureShowsWhereTheItemLiesAcrossItsBandsOncePerRequest) {
    // As a game's board: on screen a while before its first picture.
    QQuickItem* picture = showPicture("ready: false");
    picture->setProperty("ready", true);
    QMetaObject::invokeMethod(picture, "repaint");
    ASSERT_TRUE(shows(15, 27, qRgb(255, 0, 0))) << "its top left corner";
    const QImage shown = onScreen();
    EXPECT_EQ(shown.pixel(74, 116), qRgb(255, 0, 0)) << "its bottom right corner, in the third band";
    EXPECT_EQ(shown.pixel(14, 27), qRgb(255, 255, 255)) << "left of it";
    EXPECT_EQ(shown.pixel(15, 26), qRgb(255, 255, 255)) << "above it";
    EXPECT_EQ(shown.pixel(40, 117), qRgb(255, 255, 255)) << "below it";
    EXPECT_EQ(shown.pixel(40, 27 + 40), qRgb(255, 0, 0)) << "the second band's first row";
    EXPECT_EQ(shown.pixel(40, 27 + 41), qRgb(0, 0, 0)) << "the row drawn black";

    const int drawn = picture->property("pictures").toInt();
    picture->setProperty("color", QColor(Qt::blue));
    QMetaObject::invokeMethod(picture, "repaint");
    EXPECT_TRUE(shows(15, 27, qRgb(0, 0, 255)));
    EXPECT_EQ(at(74, 116), qRgb(0, 0, 255));
    EXPECT_EQ(picture->property("pictures").toInt(), drawn + 1) << "one request, one picture, however many frames";
}

TEST_P(SwappedPictureTest, NothingShowsWithoutAPictureAndAHiddenItemDrawsOnlyOnceShownAgain) {
    QQuickItem* picture = showPicture("ready: false");
    EXPECT_EQ(at(40, 60), qRgb(255, 255, 255));
    EXPECT_EQ(picture->property("pictures").toInt(), 0);

    picture->setVisible(false);
    picture->setProperty("ready", true);
    QMetaObject::invokeMethod(picture, "repaint");
    ASSERT_TRUE(frameDrawn(*window));
    EXPECT_EQ(picture->property("pictures").toInt(), 0) << "hidden, it draws nothing";
    picture->setVisible(true);
    EXPECT_TRUE(shows(40, 60, qRgb(255, 0, 0))) << "shown again, it draws the latest picture";
}

TEST_P(SwappedPictureTest, ASmallerItemDrawsAtItsNewSizeAndLeavesNothingBelow) {
    QQuickItem* picture = showPicture();
    ASSERT_TRUE(shows(40, 27 + 35, qRgb(255, 0, 0)));
    picture->setHeight(30);
    EXPECT_TRUE(shows(40, 27 + 35, qRgb(255, 255, 255))) << "where its first band ended before";
    EXPECT_EQ(at(40, 27 + 29), qRgb(255, 0, 0));
    EXPECT_EQ(at(40, 27 + 80), qRgb(255, 255, 255)) << "where its third band was";
}

INSTANTIATE_TEST_SUITE_P(Renderers, SwappedPictureTest,
                         ::testing::Values(QSGRendererInterface::Software, QSGRendererInterface::OpenGL),
                         [](const auto& info) {
                             return std::string(info.param == QSGRendererInterface::Software ? "Software" : "OpenGL");
                         });

TEST(PatternRowsTest, RowsFollowThePatternAboveTheCanvas) {
    struct Case {
        const char* name;
        double offset;
        int firstRow;
    };
    for (const Case& c : {Case{"in step", 0, 0}, Case{"one point below a row", 1, 2}, Case{"two points below", 20, 1},
                          Case{"above the pattern's start", -1, 1}}) {
        SCOPED_TRACE(c.name);
        QImage image(4, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawPatternRows(painter, QSizeF(4, 12), 3, Qt::black, c.offset);
        painter.end();
        for (int y = 0; y < 12; ++y) EXPECT_EQ(image.pixel(2, y) == qRgb(0, 0, 0), (y - c.firstRow) % 3 == 0) << y;
    }
}

}  // namespace

#include "swapped_picture_test.moc"
