// The painted plan profile in the creator's box, on the test display. With PEDALWICK_SHOT_DIR set, the
// pictures are saved there to look at.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTest>

#include "WorkoutCreator/DraftPlan.hpp"
#include "WorkoutCreator/PlanProfileCanvas.hpp"
#include "plan/workout_plan.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

// The creator's frame of the profile: 190 points high in a box of the dark panel fill.
const QByteArray profileBox = R"(
PixelBox {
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
    QTest::qWait(50);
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
    QTest::qWait(50);
    const QImage picture = shoot(QStringLiteral("plan-profile-empty"));
    // Inside the border only the box's fill shows: no shapes, no labels.
    const QImage inside = picture.copy(QRect(20 + 4, 20 + 4, 600 - 8, 190 - 8));
    EXPECT_EQ(pixelsNear(inside, QColor(0x0E, 0x05, 0x24), 3), inside.width() * inside.height());
}

}  // namespace
