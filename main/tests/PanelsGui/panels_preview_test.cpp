// Every built-in panel kind drawn on a harness canvas in a ride, a run and while following a plan, for a person
// to look at: the pictures go to PEDALWICK_SHOT_DIR (or the test's working folder). The readings come from the
// simulated devices through the sensor store; the workout and plan fields are laid over them as the workout
// session fills them, the plan position from the core's own cursor.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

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
class SimulatedRide {
public:
    explicit SimulatedRide(std::initializer_list<DeviceId> devices) : scheduler_(clock_) {
        settings_ = std::make_unique<Settings>(dir_.filePath(QStringLiteral("settings.ini")));
        central_ = std::make_unique<SimulatedCentral>(scheduler_, clock_);
        simcatalog::addStandardDevices(*central_);
        store_ = std::make_unique<SensorStore>(*central_, *settings_, clock_, scheduler_);
        scheduler_.advance(1);
        for (const DeviceId& id : devices) store_->connectDevice(id);
        scheduler_.advance(20);
    }
    const SensorStore& store() const { return *store_; }

private:
    QTemporaryDir dir_;
    ManualClock clock_;
    ManualScheduler scheduler_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<SimulatedCentral> central_;
    std::unique_ptr<SensorStore> store_;
};

struct Scene {
    SensorSnapshot snapshot;
    ErgReadout erg;
    bool km = false;
    bool customizing = false;
};

ErgReadout ergOf(const SensorStore& store) {
    ErgReadout erg;
    erg.available = store.ergAvailable();
    erg.engaged = store.ergEngaged();
    erg.targetWatts = store.ergTargetWatts();
    erg.offset = store.ergOffsetWatts();
    erg.gear = store.gear();
    return erg;
}

void startWorkout(SensorSnapshot& s, WorkoutMode mode, double elapsed) {
    s.workoutActive = true;
    s.workoutMode = mode;
    s.workoutElapsed = elapsed;
    s.workoutEngineElapsed = elapsed - 12;
    s.engineRunning = true;
}

// The plan's position after `seconds` of engine time, as the workout session publishes it.
void follow(SensorSnapshot& s, const std::string& json, double seconds) {
    auto read = plan::WorkoutPlan::from_json(json, std::nullopt);
    ASSERT_TRUE(read.ok()) << read.error().message();
    const auto& plan = read.value();
    const plan::PlanCursor cursor = plan->cursor(seconds, s.distanceMeters);
    s.planActive = true;
    s.planName = QString::fromStdString(plan->name());
    s.planStepName = QString::fromStdString(cursor.step.name.value_or(std::string()));
    s.planStepIndex = cursor.step_index;
    s.planStepCount = cursor.step_count;
    s.planTarget = cursor.target;
    s.planNextTarget = cursor.next_target;
    s.planRemaining = cursor.remaining_in_step;
    s.planRemainingMeters = cursor.remaining_meters;
    s.planStepFraction = cursor.fraction_through_step;
    s.planFinished = cursor.finished;
    s.planHideClock = plan->hide_clock();
    s.planRemainingOverall = cursor.remaining_in_plan;
    s.planOverallFraction = cursor.fraction_through_plan;
    s.planSteps = plan->steps();
}

const char* bikePlan = R"({"version": 1, "name": "Sweet spot 2x10", "sport": "bike", "steps": [
    {"name": "Warmup", "seconds": 600, "watts": 120, "toWatts": 180},
    {"repeat": 2, "steps": [{"name": "Sweet spot", "seconds": 600, "watts": 250},
                            {"name": "Easy", "seconds": 300, "watts": 150}]},
    {"name": "Spin", "seconds": 300, "erg": false},
    {"name": "Cooldown", "seconds": 300, "watts": 150, "toWatts": 100}]})";

const char* runPlan = R"({"version": 1, "name": "Track 400s", "sport": "run", "hideClock": true, "steps": [
    {"name": "Jog", "seconds": 600, "pace": "10:30"},
    {"repeat": 4, "steps": [{"name": "Fast", "meters": 400, "pace": "7:00"},
                            {"name": "Easy", "seconds": 120, "pace": "11:00"}]},
    {"name": "Home", "untilMiles": 4, "pace": "10:00"}]})";

std::vector<std::pair<QString, Scene>> scenes() {
    std::vector<std::pair<QString, Scene>> out;
    {
        SimulatedRide ride({simcatalog::trainer(), simcatalog::heartStrap()});
        Scene riding{ride.store().snapshot(), ergOf(ride.store())};
        startWorkout(riding.snapshot, WorkoutMode::Biking, 1834);
        riding.snapshot.ftpResult = recording::FtpEstimate{plan::FtpTest::Ramp, 240, 320.4, 60, 0.75};
        out.emplace_back(QStringLiteral("riding"), riding);

        Scene customizing = riding;
        customizing.customizing = true;
        out.emplace_back(QStringLiteral("customizing"), customizing);

        Scene following = riding;
        following.snapshot.ftpResult.reset();
        follow(following.snapshot, bikePlan, 1000);
        following.erg.engaged = true;
        following.erg.manual = false;
        following.erg.targetWatts = 260;
        following.erg.offset = 10;
        out.emplace_back(QStringLiteral("plan-ride"), following);
    }
    {
        SimulatedRide run({simcatalog::treadmill(), simcatalog::heartStrap()});
        Scene running{run.store().snapshot(), ergOf(run.store())};
        startWorkout(running.snapshot, WorkoutMode::Running, 1342);
        running.km = true;
        out.emplace_back(QStringLiteral("running"), running);

        Scene following = running;
        following.km = false;
        follow(following.snapshot, runPlan, 700);
        out.emplace_back(QStringLiteral("plan-run"), following);
    }
    return out;
}

TEST(PanelsPreview, EveryKindInARideARunAndAPlan) {
    QQmlEngine engine;
    QmlWarnings warnings(engine);
    prepareQmlEngine(engine);
    const QString dir = qEnvironmentVariable("PEDALWICK_SHOT_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    for (const auto& [name, scene] : scenes()) {
        SCOPED_TRACE(name.toStdString());
        PanelsModel model;
        model.update(scene.snapshot, scene.erg, DistanceUnits{scene.km, {}}, StepSound{true, {}}, ClockPeek{});

        QQmlComponent component(&engine);
        component.setData(preview, QUrl(QStringLiteral("qrc:/harness/PanelsPreview.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{"panels", QVariant::fromValue(&model)}, {"customizing", scene.customizing}}));
        auto* window = qobject_cast<QQuickWindow*>(object.get());
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(200);
        const QImage shot = window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/panels-%1.png").arg(name)));
    }
    EXPECT_EQ(warnings.all(), QStringList());
}

}  // namespace
