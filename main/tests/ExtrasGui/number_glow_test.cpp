// The main number of every panel that lights it with a glow, read off the shown window: the built-in panels'
// readings, the stopwatch's time and the race countdown's day count. The glow lies behind the letters, so the
// letters' cores show in the text's own colour and most of the number's box keeps the panel's background.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <vector>

#include "Extras/ExtraPanels.hpp"
#include "Extras/RaceCountdownStore.hpp"
#include "canvas_window.hpp"

namespace number_glow {

const QRgb ink = qRgb(0xF3, 0xEB, 0xFF);
const QRgb cyan = qRgb(0x25, 0xE5, 0xFF);
const QRgb amber = qRgb(0xFF, 0xC4, 0x2E);
// How far a pixel may lie from a colour and still count as that colour (the largest difference of a channel):
// the background's own scanlines and gradient stay within it, the glow over the background at its strongest
// (three quarters of the text's colour) lies well beyond it.
constexpr int nearColour = 40;

int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The panel's background: the middle value of each channel over its box below the title bar.
QRgb backgroundOf(const QImage& shot, QQuickItem* panel) {
    QQuickItem* box = findItem(panel, QStringLiteral("panelBox"));
    if (!box) return 0;
    const QRect area = sceneRect(box).adjusted(4, 24, -4, -4).intersected(shot.rect());
    std::vector<int> red, green, blue;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            red.push_back(qRed(p));
            green.push_back(qGreen(p));
            blue.push_back(qBlue(p));
        }
    }
    const auto middle = [](std::vector<int>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    return red.empty() ? 0 : qRgb(middle(red), middle(green), middle(blue));
}

struct NumberLook {
    int cores = 0;          // pixels in the text's colour
    double background = 0;  // share of the box in the panel's background colour
};

NumberLook lookAt(const QImage& shot, QRect number, QRgb text, QRgb background) {
    NumberLook look;
    int all = 0, plain = 0;
    number = number.intersected(shot.rect());
    for (int y = number.top(); y <= number.bottom(); ++y) {
        for (int x = number.left(); x <= number.right(); ++x) {
            const QRgb p = shot.pixel(x, y);
            ++all;
            if (distance(p, text) <= nearColour) ++look.cores;
            if (distance(p, background) <= nearColour) ++plain;
        }
    }
    look.background = all > 0 ? double(plain) / all : 0.0;
    return look;
}

struct NumberGlowTest : CanvasWindowTest {
    NumberGlowTest() : CanvasWindowTest(WindowHarness::Radio::simulated) {}
    void SetUp() override { showCanvas(); }

    struct Number {
        std::string panel;
        QQuickItem* frame;
        QQuickItem* text;
        QRgb colour;
    };

    // Every shown panel's glowing number.
    std::vector<Number> numbers() {
        std::vector<Number> found;
        for (QQuickItem* value : findItems(window->contentItem(), QStringLiteral("readoutValue"))) {
            QQuickItem* frame = value;
            while (frame && !frame->objectName().startsWith(QStringLiteral("panel:"))) frame = frame->parentItem();
            if (frame && frame->isVisible() && value->isVisible() && !value->property("text").toString().isEmpty()) {
                found.push_back({frame->objectName().toStdString(), frame, value, ink});
            }
        }
        found.push_back({"stopwatch", find(QStringLiteral("extra:stopwatch")), item(QStringLiteral("stopwatchTime")), cyan});
        found.push_back({"countdown", find(QStringLiteral("extra:countdown")), item(QStringLiteral("countdownDays")), amber});
        return found;
    }

    // Whether a number shows as checked below: its letters' cores and the panel's background around them.
    static bool glows(const QImage& shot, const Number& number) {
        if (!number.frame || !number.text) return false;
        const NumberLook look = lookAt(shot, sceneRect(number.text), number.colour, backgroundOf(shot, number.frame));
        return look.cores >= 20 && look.background >= 0.5;
    }

    void checkNumbers(const QString& picture) {
        // The panels and their glows come to the screen with the next frames.
        const QImage shot = shootOnce(picture, [&](const QImage& shown) {
            const std::vector<Number> all = numbers();
            return all.size() >= 5u && std::all_of(all.begin(), all.end(), [&](const Number& n) { return glows(shown, n); });
        });
        const std::vector<Number> shown = numbers();
        EXPECT_GE(shown.size(), 5u) << "built-in readings besides the stopwatch and the countdown";
        for (const Number& number : shown) {
            SCOPED_TRACE(number.panel);
            ASSERT_TRUE(number.frame && number.text);
            const NumberLook look = lookAt(shot, sceneRect(number.text), number.colour, backgroundOf(shot, number.frame));
            EXPECT_GE(look.cores, 20) << "the letters' cores in the text's colour";
            EXPECT_GE(look.background, 0.5) << "the panel's background around the letters";
        }
    }
};

TEST_F(NumberGlowTest, EveryGlowingNumberShowsItsLettersOnThePanelsBackground) {
    h.view->extraPanels().countdown()->set(QStringLiteral("Ironman"), h.clock.wallNow().addDays(40));
    h.view->extraPanels().countdown()->setGeometry(PanelState{0.5, 0.15});  // clear of the built-in panels
    h.ride({simcatalog::trainer(), simcatalog::heartStrap(), simcatalog::cadenceSensor()});
    showPanel(ExtraPanelID::stopwatch);
    showPanel(ExtraPanelID::countdown);
    checkNumbers(QStringLiteral("number-glow-1280x800"));

    window.reset();
    showCanvas(880, 640);
    checkNumbers(QStringLiteral("number-glow-880x640"));
}

}  // namespace number_glow
