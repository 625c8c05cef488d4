// The painted plan profile in the creator's box, on the test display: the theme's colours, an empty box without
// steps, and time labels that stand apart however long the plan and however narrow the box. With
// PEDALWICK_SHOT_DIR set, the pictures are saved there to look at.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include "WorkoutCreator/DraftPlan.hpp"
#include "WorkoutCreator/PlanProfileCanvas.hpp"
#include "plan/workout_plan.hpp"
#include "support/barrier.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

// The creator's frame of the profile: 190 points high in a box of the dark panel fill.
const QByteArray profileBox = R"(
PixelBox {
    objectName: "profileBox"
    x: 20; y: 20; width: 600; height: 190
    fill: Theme.panelDark
    PlanProfile { objectName: "profile"; anchors.fill: parent }
})";

struct PlanProfileCanvasTest : QmlWindowTest {
    PlanProfileCanvas* canvas() { return qobject_cast<PlanProfileCanvas*>(item(QStringLiteral("profile"))); }

    // How many pixels of the picture are close to `colour` (any opacity over the dark fill counts when its
    // hue and channels' order match closely enough).
    static int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 40) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) < tolerance && std::abs(c.green() - colour.green()) < tolerance &&
                    std::abs(c.blue() - colour.blue()) < tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }
};

TEST_F(PlanProfileCanvasTest, PaintsTheBikeTemplateInTheThemesColours) {
    show(profileBox, 640, 240);
    ASSERT_TRUE(window);
    const auto checked = plan::WorkoutPlan::parse(DraftPlan{}.json().value(), std::nullopt);
    ASSERT_TRUE(checked.ok());
    canvas()->setProfile(PlanProfile{checked.value()->steps(), checked.value()->sport()});
    ASSERT_TRUE(frameDrawn(*window));
    const QImage picture = shoot(QStringLiteral("plan-profile-bike-template"));

    // Magenta (the warm-up's top and the main block at 0.85 over the dark fill) and lime (the cool-down).
    const QColor magentaOverFill = QColor::fromRgbF(0.85 * 1.0 + 0.15 * 0x0E / 255.0, 0.85 * 0x2E / 255.0 + 0.15 * 0x05 / 255.0,
                                                    0.85 * 0x88 / 255.0 + 0.15 * 0x24 / 255.0);
    const QColor limeOverFill = QColor::fromRgbF(0.85 * 0x7C / 255.0 + 0.15 * 0x0E / 255.0, 0.85 + 0.15 * 0x05 / 255.0,
                                                 0.85 * 0x3B / 255.0 + 0.15 * 0x24 / 255.0);
    EXPECT_GT(pixelsNear(picture, magentaOverFill), 5000);
    EXPECT_GT(pixelsNear(picture, limeOverFill), 1000);
}

TEST_F(PlanProfileCanvasTest, LeavesTheBoxEmptyWithoutSteps) {
    show(profileBox, 640, 240);
    ASSERT_TRUE(window);
    canvas()->setProfile(PlanProfile{});
    ASSERT_TRUE(frameDrawn(*window));
    const QImage picture = shoot(QStringLiteral("plan-profile-empty"));
    // Inside the border only the box's fill shows: no shapes, no labels.
    const QImage inside = picture.copy(QRect(20 + 4, 20 + 4, 600 - 8, 190 - 8));
    EXPECT_EQ(pixelsNear(inside, QColor(0x0E, 0x05, 0x24), 3), inside.width() * inside.height());
}

TEST_F(PlanProfileCanvasTest, TimeLabelsStandApartHoweverLongThePlanAndNarrowTheBox) {
    show(profileBox, 640, 240);
    ASSERT_TRUE(window);
    const auto oneStep = [](double seconds) {
        plan::PlanStep step;
        step.duration = seconds;
        step.start_value = step.end_value = 200;
        step.erg = true;
        return std::vector<plan::PlanStep>{step};
    };
    const QFontMetricsF metrics(canvas()->property("labelFont").value<QFont>());
    const double widestLabel = metrics.horizontalAdvance(QStringLiteral("88:88:88"));
    const struct {
        double seconds;
        int width;
        int labels;  // -1: as many as have room
        const char* shot;
    } cases[] = {
        {2100, 600, 8, "plan-profile-labels-35-minutes"},  // 0:00 to 35:00, every 5 minutes
        {44100, 600, -1, "plan-profile-labels-12-hours"},
        {44100, 540, -1, "plan-profile-labels-12-hours-narrow"},
        {9000, 300, -1, "plan-profile-labels-2-5-hours-narrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        item(QStringLiteral("profileBox"))->setWidth(c.width);
        canvas()->setProfile(PlanProfile{oneStep(c.seconds), plan::PlanSport::Bike});
        ASSERT_TRUE(frameDrawn(*window));
        const QImage picture = shoot(QString::fromLatin1(c.shot));

        // The columns of the label band (under the plot, whose bottom is 164 points down the box) where text
        // shows; columns less than 5 pixels apart belong to one label.
        const QColor fill(0x0E, 0x05, 0x24);
        std::vector<std::pair<int, int>> runs;
        for (int x = 20 + 2; x < 20 + c.width - 2; ++x) {
            bool ink = false;
            for (int y = 20 + 167; y < 20 + 182 && !ink; ++y) {
                const QColor p = picture.pixelColor(x, y);
                ink = std::abs(p.red() - fill.red()) + std::abs(p.green() - fill.green()) +
                          std::abs(p.blue() - fill.blue()) > 60;
            }
            if (!ink) continue;
            if (!runs.empty() && x - runs.back().second <= 5) runs.back().second = x;
            else runs.push_back({x, x});
        }
        ASSERT_GE(runs.size(), 2u);
        if (c.labels >= 0) EXPECT_EQ(runs.size(), std::size_t(c.labels));
        for (const auto& [from, to] : runs) EXPECT_LE(to - from + 1, widestLabel + 2) << "a strip at " << from;
    }
}

}  // namespace
