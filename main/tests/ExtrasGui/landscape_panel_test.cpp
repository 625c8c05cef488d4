// The landscape panel with the real web engine and our own scene page: the page is loaded from the resources
// with the seed, the scene receives the update calls through the bridge (a recorder wrapped around the scene
// keeps what arrives), a new workout loads a new scene, the frame statistics come back for usage sharing, and
// a picture of the scene during a simulated ride.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QJsonArray>
#include <algorithm>
#include <set>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>

#include "Extras/ExtraPanels.hpp"
#include "LandscapePanel/LandscapeController.hpp"
#include "Support/DistanceUnit.hpp"
#include "canvas_window.hpp"

namespace {

struct LandscapePanelTest : WebEngineCanvasTest {
    LandscapePanelTest() : WebEngineCanvasTest(WindowHarness::Radio::simulated) {}

    QQuickItem* panel() { return find(QStringLiteral("extra:landscape")); }
    LandscapeController* controller() { return panel()->property("controller").value<LandscapeController*>(); }
    QQuickItem* scene() { return item(QStringLiteral("landscapeScene")); }
    void run(const QString& script) { QMetaObject::invokeMethod(scene(), "runJavaScript", Q_ARG(QString, script)); }
    // Wraps the scene so that every call reaching it through the bridge is kept, shown in the page's title.
    void record() {
        run(QStringLiteral(
            "window.received = []; const moveTo = window.landscapeScene.moveTo;"
            "window.landscapeScene.moveTo = function (...args) { window.received.push(args);"
            "  document.title = JSON.stringify(window.received); return moveTo.apply(this, args); };"
            "document.title = '[]';"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return scene()->property("title").toString() == QStringLiteral("[]"); }, 10'000));
    }
    QJsonArray received() {
        return QJsonDocument::fromJson(scene()->property("title").toString().toUtf8()).array();
    }
    bool loaded() { return QTest::qWaitFor([&] { return controller()->ready(); }, 30'000); }
    void tick(double seconds) {
        for (double t = 0; t < seconds; t += 0.5) {
            h.scheduler.advance(0.5);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(LandscapePanelTest, TheSceneGetsTheUpdatesRestartsPerWorkoutAndAnswersFrameStatistics) {
    h.settings.set(distanceUnitKmKey, true);
    showCanvas();
    showPanel(ExtraPanelID::landscape);
    EXPECT_EQ(panel()->property("title").toString(), QStringLiteral("Landscape"));
    const QString firstSeed = QString::number(h.clock.wallNow().toSecsSinceEpoch());
    EXPECT_EQ(controller()->sceneUrl(), QUrl(QStringLiteral("qrc:/landscape/index.html?seed=") + firstSeed));
    ASSERT_TRUE(loaded());
    record();

    tick(0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 1; }, 10'000));
    EXPECT_EQ(received()[0].toArray(), (QJsonArray{0, QStringLiteral("none"), 1000, QStringLiteral("km")}));

    h.settings.set(distanceUnitKmKey, false);
    h.clock.advance(5);
    h.sensors->startWorkout(recording::WorkoutMode::Running);
    tick(0.5);
    // The workout's start seeds a new scene: a new page, loaded once more.
    const QString workoutSeed = QString::number(h.sensors->snapshot().workoutStartedAt->toSecsSinceEpoch());
    EXPECT_EQ(controller()->currentSeed(), workoutSeed);
    EXPECT_NE(workoutSeed, firstSeed);
    ASSERT_TRUE(loaded());
    record();
    tick(0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received().isEmpty(); }, 10'000));
    const QJsonArray call = received()[0].toArray();
    EXPECT_EQ(call[1].toString(), QStringLiteral("run"));
    EXPECT_EQ(call[2].toDouble(), 1609.344);
    EXPECT_EQ(call[3].toString(), QStringLiteral("mi"));

    // Stopping does not load another scene.
    h.sensors->stopWorkout();
    tick(1);
    EXPECT_EQ(controller()->currentSeed(), workoutSeed);
    EXPECT_TRUE(controller()->ready());

    // A minute later, with usage sharing on, the scene's frames are counted.
    h.services.sharing = true;
    h.services.calls.clear();
    tick(60);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::any_of(h.services.calls.begin(), h.services.calls.end(),
                           [](const std::string& c) { return c.rfind("landscape minute ", 0) == 0; });
    }, 10'000));
}

TEST_F(LandscapePanelTest, DuringASimulatedRide) {
    h.settings.set(distanceUnitKmKey, true);
    h.ride({simcatalog::trainer()}, 5);
    h.sensors->startWorkout(recording::WorkoutMode::Biking);
    showCanvas();
    showPanel(ExtraPanelID::landscape);
    ASSERT_TRUE(loaded());
    // Ride on virtual time, half a second at a time, and let the page draw in real time between, as it does
    // during a ride.
    for (int i = 0; i < 40; ++i) {
        tick(0.5);
        QTest::qWait(25);
    }
    EXPECT_GT(h.sensors->snapshot().workoutLandscapeMeters, 0.0);
    // How many colours the scene's area shows: one flat colour until the scene drew something.
    const auto colours = [&](const QImage& picture) {
        const QRectF frame = scene()->mapRectToScene(QRectF(0, 0, scene()->width(), scene()->height()));
        const QImage area = picture.copy(frame.toRect());
        std::set<QRgb> seen;
        for (int y = 0; y < area.height(); y += 7)
            for (int x = 0; x < area.width(); x += 7) seen.insert(area.pixel(x, y));
        return seen.size();
    };
    const QImage picture = shootOnce(QStringLiteral("landscape-panel-ride"),
                                     [&](const QImage& shown) { return colours(shown) > 30u; }, 20'000);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(colours(picture), 30u) << "the scene drew something";
}

}  // namespace
