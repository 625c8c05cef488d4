// Every built-in panel kind drawn on a harness canvas in a ride, a run and while following a plan, for a person
// to look at: the pictures go to PEDALWICK_SHOT_DIR (or beside the test program). Readings, workout and plan
// come from the sensor store's own workout session over the simulated devices, on virtual time.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Panels/PanelsModel.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimulatedCentral.hpp"
#include "Support/Settings.hpp"
#include "Window/QmlModule.hpp"
#include "plan/workout_plan.hpp"
#include "support/barrier.hpp"
#include "support/qml_warnings.hpp"

namespace {

using recording::WorkoutMode;

// The panels of a PanelsModel as the canvas frames them (the shown ones, in kind order, in a grid).
const char* preview = R"(
import QtQuick
import Pedalwick
Window {
    id: root
    width: 1280; height: 800; visible: true; color: Theme.voidColor
    property var panels
    property bool customizing: false
    CRTBackground { anchors.fill: parent }
    Flow {
        x: 24; y: 24; width: parent.width - 48
        spacing: 24
        Repeater {
            model: root.panels
            Item {
                id: cell
                required property string glyph
                required property color tint
                required property bool shown
                required property var title
                required property var value
                required property var unit
                required property var detail
                required property var progress
                required property var clock
                required property var toggle
                required property bool hasNudge
                required property var segments
                required property var peek
                required property var sections
                readonly property bool hasSections: !!sections && sections.length > 0
                width: 230
                height: shown ? (hasSections ? 300 : 120) : 0
                visible: shown
                MovablePanel {
                    anchors.fill: parent
                    geometry: ({ x: 0.5, y: 60 / cell.height, scaleX: 1, scaleY: 1, minimized: false })
                    customizing: root.customizing
                    fixedSize: true
                    minimizable: true
                    removable: true
                    title: cell.title || ""
                    glyph: cell.glyph
                    tint: cell.tint
                    toggle: cell.toggle
                    hasNudge: cell.hasNudge
                    segments: cell.segments
                    peek: cell.peek
                    sections: cell.sections || []
                    openSections: ({ steps: true })
                    PanelReadout {
                        anchors.fill: parent
                        value: cell.value || ""
                        unit: cell.unit || ""
                        detail: cell.detail || ""
                        progress: cell.progress
                        clock: cell.clock
                        tint: cell.tint
                    }
                }
            }
        }
    }
}
)";

// A sensor store on the simulated radio with streaming devices, on virtual time.
class SimulatedSession {
public:
    // The settings and the simulated radio are made before the store, which is built on both. All
    // the standard devices are put on the radio, but only the listed ones are connected. Virtual
    // time runs for 1 s before connecting and 5 s after, since scheduled work happens only while
    // the scheduler is advanced.
    explicit SimulatedSession(std::initializer_list<DeviceId> devices) : scheduler_(clock_) {
        // A file in the session's own temporary directory keeps the settings of one session out of
        // the next and leaves the user's own alone.
        settings_ = std::make_unique<Settings>(dir_.filePath(QStringLiteral("settings.ini")));
        central_ = std::make_unique<SimulatedCentral>(scheduler_, clock_);
        simcatalog::addStandardDevices(*central_);
        store_ = std::make_unique<SensorStore>(*central_, *settings_, clock_, scheduler_);
        scheduler_.advance(1);
        for (const DeviceId& id : devices) store_->connectDevice(id);
        scheduler_.advance(5);
    }
    SensorStore& store() { return *store_; }
    // Ten minutes of riding pass without waiting for the wall clock.
    void ride(double seconds) { scheduler_.advance(seconds); }

private:
    // The order of these members matters. The scheduler is built from the clock, so the clock
    // comes first. Destruction runs backwards: the store goes before the radio, settings,
    // scheduler and clock it was given, and the directory is removed last.
    QTemporaryDir dir_;
    ManualClock clock_;
    ManualScheduler scheduler_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<SimulatedCentral> central_;
    std::unique_ptr<SensorStore> store_;
};

// Holds the readings by value, so a scene can be drawn after its session is gone. The last two
// flags are chosen by the scene and not read from the store.
struct Scene {
    SensorSnapshot snapshot;
    ErgReadout erg;
    bool km = false;
    bool customizing = false;
};

// The scene as the main window hands it to the panels.
Scene sceneOf(const SensorStore& store) {
    // Only the snapshot is filled here; km and customizing keep their default of false.
    Scene scene{store.snapshot(), {}};
    scene.erg.available = store.ergAvailable();
    scene.erg.engaged = store.ergEngaged();
    scene.erg.targetWatts = store.ergTargetWatts();
    scene.erg.manual = !store.plan();
    scene.erg.offset = store.ergOffsetWatts();
    // Without active gearing the gear stays empty, which differs from any gear number.
    if (store.gearingActive()) scene.erg.gear = store.gear();
    return scene;
}

// A plan that cannot be read fails the test with the reader's message and comes back as null.
// ASSERT macros cannot be used here, because they need a function that returns void.
std::shared_ptr<plan::WorkoutPlan> planOf(const char* json) {
    auto read = plan::WorkoutPlan::from_json(json, std::nullopt);
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message());
    return read.ok() ? read.value() : nullptr;
}

// With the repeat unrolled this is 600 + 2 * (600 + 300) + 300 + 300 = 3000 s. The first Sweet
// spot runs from 600 s to 1200 s, so a scene taken after about 1000 s falls inside it.
const char* bikePlan = R"({"version": 1, "name": "Sweet spot 2x10", "sport": "bike", "steps": [
    {"name": "Warmup", "seconds": 600, "watts": 120, "toWatts": 180},
    {"repeat": 2, "steps": [{"name": "Sweet spot", "seconds": 600, "watts": 250},
                            {"name": "Easy", "seconds": 300, "watts": 150}]},
    {"name": "Spin", "seconds": 300, "erg": false},
    {"name": "Cooldown", "seconds": 300, "watts": 150, "toWatts": 100}]})";

// Mixes steps given by seconds, by meters and by untilMiles. At the planned 7:00 a mile, 400 m
// takes about 104 s, so how far the plan has come at a given time depends on the treadmill's
// speed.
const char* runPlan = R"({"version": 1, "name": "Track 400s", "sport": "run", "hideClock": true, "steps": [
    {"name": "Jog", "seconds": 300, "pace": "10:30"},
    {"repeat": 4, "steps": [{"name": "Fast", "meters": 400, "pace": "7:00"},
                            {"name": "Easy", "seconds": 120, "pace": "11:00"}]},
    {"name": "Home", "untilMiles": 4, "pace": "10:00"}]})";

// Runs the sessions one after another, each in its own block so that its store and devices are
// gone before the next begins. The order of the list is the order in which the pictures are drawn.
std::vector<std::pair<QString, Scene>> scenes() {
    std::vector<std::pair<QString, Scene>> out;
    {
        // Gear readout before the ride, then a free ride, with an FTP estimate left from an earlier test.
        SimulatedSession ride({simcatalog::trainer(), simcatalog::heartStrap()});
        ride.store().startWorkout(WorkoutMode::Biking);
        ride.ride(600);
        Scene riding = sceneOf(ride.store());
        riding.snapshot.ftpResult = recording::FtpEstimate{plan::FtpTest::Ramp, 240, 320.4, 60, 0.75};
        out.emplace_back(QStringLiteral("riding"), riding);

        // The same readings, estimate included, so the two pictures differ only in what
        // customizing adds to the frames.
        Scene customizing = riding;
        customizing.customizing = true;
        out.emplace_back(QStringLiteral("customizing"), customizing);
    }
    {
        SimulatedSession ride({simcatalog::trainer(), simcatalog::heartStrap()});
        ride.store().startWorkout(planOf(bikePlan));
        ride.ride(1000);
        ride.store().adjustErgTarget(10);
        // One more second runs after the change of target, so the scene is taken from a store that
        // has moved on since.
        ride.ride(1);
        out.emplace_back(QStringLiteral("plan-ride"), sceneOf(ride.store()));
    }
    {
        SimulatedSession run({simcatalog::treadmill(), simcatalog::heartStrap()});
        run.store().startWorkout(WorkoutMode::Running);
        run.ride(900);
        Scene running = sceneOf(run.store());
        // Only the panels' unit is switched; the store is not told.
        running.km = true;
        out.emplace_back(QStringLiteral("running"), running);
    }
    {
        SimulatedSession run({simcatalog::treadmill(), simcatalog::heartStrap()});
        run.store().startWorkout(planOf(runPlan));
        run.ride(420);
        out.emplace_back(QStringLiteral("plan-run"), sceneOf(run.store()));
    }
    return out;
}

TEST(PanelsPreview, EveryKindInARideARunAndAPlan) {
    // The scenes first: the store's step chime may say that this machine has no sound, which is not the views'.
    const auto all = scenes();
    QQmlEngine engine;
    // Made before the engine is prepared, so that it is in place for whatever comes after, and
    // checked only once all scenes are drawn.
    QmlWarnings warnings(engine);
    prepareQmlEngine(engine);
    // Beside the test program unless told otherwise, so that a run from the source tree leaves nothing there.
    const QString dir = qEnvironmentVariable("PEDALWICK_SHOT_DIR", QCoreApplication::applicationDirPath());
    // QImage::save does not create directories, so a missing one has to be made first.
    QDir().mkpath(dir);
    for (const auto& [name, scene] : all) {
        SCOPED_TRACE(name.toStdString());
        // Declared before the component and the window, so it is destroyed after them: the window
        // holds a bare pointer to it.
        PanelsModel model;
        // The callbacks are left empty, because the pictures are taken without using a control.
        model.update(scene.snapshot, scene.erg, DistanceUnits{scene.km, {}}, StepSound{true, {}}, ClockPeek{});

        QQmlComponent component(&engine);
        component.setData(preview, QUrl(QStringLiteral("qrc:/harness/PanelsPreview.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // Initial properties are set before the bindings are first evaluated, so the Repeater
        // never sees an undefined model. The caller owns the created window, and the unique_ptr
        // closes it at the end of each scene.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"panels", QVariant::fromValue(&model)}, {"customizing", scene.customizing}}));
        // Null both when creation failed and when the root is not a window, so one check covers
        // the two.
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // An exposed window may not have drawn its content yet; the picture is taken only after a
        // frame.
        ASSERT_TRUE(frameDrawn(*window));
        const QImage shot = window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        // The scene's name becomes part of the file name, as in panels-riding.png, so names must
        // differ or a later picture replaces an earlier one.
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/panels-%1.png").arg(name)));
    }
    EXPECT_EQ(warnings.all(), QStringList());
}

}  // namespace
