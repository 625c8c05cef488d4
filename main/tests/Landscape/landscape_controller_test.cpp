// The landscape scene's controller: one page load per seed, the update call's text from the workout's or the
// live readings' distance and movement, the frame statistics once a minute for usage sharing, and one logged
// bridge error per page load.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include "LandscapePanel/LandscapeController.hpp"
#include "LandscapePanel/LandscapeUsage.hpp"
#include "SensorStore/SensorSnapshot.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "support/log_capture.hpp"

namespace {

// Stands in for the usage side: tests switch sharing on and off while the controller holds a
// pointer to it, and read back the minutes it reported.
struct RecordedUsage : LandscapeUsage {
    bool sharing = true;
    std::vector<std::array<quint32, 3>> minutes;
    bool usageSharing() const override { return sharing; }
    void landscapeMinute(quint32 frames, quint32 over20, quint32 over33) override {
        minutes.push_back({frames, over20, over33});
    }
};

// Builds a snapshot outside a workout. An absent argument clears the has flag and leaves a 0
// behind it, so a missing reading differs from a reading of 0.
SensorSnapshot readings(std::optional<double> distance, std::optional<double> speed, std::optional<double> power) {
    SensorSnapshot s;
    s.hasDistance = distance.has_value();
    s.distanceMeters = distance.value_or(0);
    s.hasPace = speed.has_value();
    s.speedMps = speed.value_or(0);
    s.hasPower = power.has_value();
    s.powerWatts = power.value_or(0);
    return s;
}

// Only the workout's mode and distance are set; no sensor reading is present, so whatever the
// scene shows comes from the workout.
SensorSnapshot inWorkout(recording::WorkoutMode mode, double meters) {
    SensorSnapshot s;
    s.workoutActive = true;
    s.workoutMode = mode;
    s.workoutLandscapeMeters = meters;
    return s;
}

// The order of the members matters: the controller is built from the clock, scheduler and usage
// above it, and logs stands before it to catch the lines of its construction. The list of
// evaluated scripts is built after the controller, which is fine because the handler touches it
// only once a signal fires.
struct LandscapeControllerTest : ::testing::Test {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    RecordedUsage usage;
    testing_support::LogCapture logs{logging::LogLevel::Info};
    std::unique_ptr<LandscapeController> controller = make();
    std::vector<std::pair<QString, int>> evaluated;

    // The controller is also the context of the connection, so replacing it in a test drops the
    // old connection with it. The handler is connected after construction and sees only later
    // scripts.
    std::unique_ptr<LandscapeController> make(const QString& resources = QStringLiteral(":/landscape")) {
        auto made = std::make_unique<LandscapeController>(clock, scheduler, &usage, resources);
        QObject::connect(made.get(), &LandscapeController::evaluate, made.get(),
                         [this](const QString& script, int answer) { evaluated.emplace_back(script, answer); });
        return made;
    }
    std::vector<std::string> landscapeLines() const {
        std::vector<std::string> found;
        for (const auto& record : logs.records())
            if (record.target == "landscape") found.push_back(record.message);
        return found;
    }
    // The update call inside the last script evaluated.
    QString lastCall() const {
        // At least one script must have been evaluated, as back() on an empty vector is undefined.
        const QString& script = evaluated.back().first;
        const qsizetype start = script.indexOf(QStringLiteral("pedalwickLandscape.update("));
        // Cuts up to and including the first closing bracket after the call's start, so this works
        // only while no argument holds a bracket itself.
        return script.mid(start, script.indexOf(u')', start) - start + 1);
    }
    // Time moves half a second before each reading, so a distance worked out from elapsed time can
    // grow between two updates.
    void update(const SensorSnapshot& snapshot, bool km = true) {
        clock.advance(0.5);
        controller->update(snapshot, km);
    }
};

// Asking for the seed that is already shown neither emits the signal nor logs a line; only a new
// seed changes the page.
TEST_F(LandscapeControllerTest, OneSeedLoadsOnePageFromTheResources) {
    EXPECT_FALSE(controller->bridgeScript().isEmpty());
    EXPECT_TRUE(controller->bridgeScript().contains(QStringLiteral("pedalwickLandscape")));
    QSignalSpy loads(controller.get(), &LandscapeController::sceneUrlChanged);
    controller->restart(QStringLiteral("1767000000"));
    controller->restart(QStringLiteral("1767000000"));
    EXPECT_EQ(loads.count(), 1);
    EXPECT_EQ(controller->sceneUrl(), QUrl(QStringLiteral("qrc:/landscape/index.html?seed=1767000000")));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/landscape/index.html")));
    controller->restart(QStringLiteral("1767000042"));
    EXPECT_EQ(loads.count(), 2);
    EXPECT_EQ(landscapeLines(), (std::vector<std::string>{"New scene, seed 1767000000", "New scene, seed 1767000042"}));
}

TEST_F(LandscapeControllerTest, MissingSceneFilesAreLoggedAndNothingIsLoaded) {
    QTemporaryDir empty;
    QTemporaryDir broken;
    QFile bridge(QDir(broken.path()).filePath(QStringLiteral("landscape-bridge.js")));
    ASSERT_TRUE(bridge.open(QIODevice::WriteOnly));
    // The bytes FF and FE never occur in valid UTF-8. The file exists, yet it has to be treated
    // like a missing one: an empty script and the same log line.
    bridge.write("window.x = '\xff\xfe';");
    bridge.close();
    for (const QString& folder : {QDir(empty.path()).filePath(QStringLiteral("gone")), broken.path()}) {
        SCOPED_TRACE(folder.toStdString());
        logs.clear();
        controller = make(folder);
        EXPECT_TRUE(controller->bridgeScript().isEmpty());
        EXPECT_EQ(landscapeLines(), std::vector<std::string>{"landscape-bridge.js missing from the app bundle"});
    }
    logs.clear();
    controller = make(QDir(empty.path()).filePath(QStringLiteral("gone")));
    // Drops the line about the bridge script, so that what is left below comes from restart alone.
    logs.clear();
    controller->restart(QStringLiteral("7"));
    controller->restart(QStringLiteral("7"));
    EXPECT_EQ(controller->sceneUrl(), QUrl());
    EXPECT_EQ(controller->currentSeed(), QStringLiteral("7")) << "the same seed is not tried again";
    EXPECT_EQ(landscapeLines(), std::vector<std::string>{"No landscape resources in the app bundle"});
}

// Readings that arrive while the page loads are not sent and not queued either: three updates lead
// to a single call, which carries the distance reached by then.
TEST_F(LandscapeControllerTest, NothingIsSentBeforeThePageLoadedButTheDistanceRunsOn) {
    controller->restart(QStringLiteral("1"));
    update(readings(std::nullopt, std::nullopt, 200));
    update(readings(std::nullopt, std::nullopt, 200));
    EXPECT_TRUE(evaluated.empty());
    controller->loadFinished();
    update(readings(std::nullopt, std::nullopt, 200));
    ASSERT_EQ(evaluated.size(), 1u);
    EXPECT_EQ(evaluated.back().second, LandscapeController::UpdateAnswer);
    EXPECT_TRUE(lastCall().startsWith(QStringLiteral("pedalwickLandscape.update(")));
    // Takes the first argument: everything after the opening bracket, then the part before the
    // first comma. From "update(4800.0, 'run', ...)" this gives 4800.
    const double meters = lastCall().section(u'(', 1).section(u',', 0, 0).toDouble();
    EXPECT_GT(meters, 0.0) << "the readings before the load moved the scene too";
    EXPECT_TRUE(lastCall().endsWith(QStringLiteral(", 'ride', 1000.0, 'km')")));
}

// Speed and distance together mean running, even with a power meter beside them; power alone means
// riding.
TEST_F(LandscapeControllerTest, TheReadingsDecideTheMovementOutsideAWorkout) {
    controller->restart(QStringLiteral("1"));
    controller->loadFinished();
    struct Case {
        const char* name;
        SensorSnapshot snapshot;
        const char* mode;
    };
    const Case cases[] = {
        {"a treadmill with speed and distance", readings(100, 3.0, std::nullopt), "run"},
        {"a power meter alone", readings(std::nullopt, std::nullopt, 180), "ride"},
        {"a treadmill and a power meter", readings(100, 3.0, 180), "run"},
        {"no readings", readings(std::nullopt, std::nullopt, std::nullopt), "none"},
    };
    for (const Case& c : cases) {
        update(c.snapshot);
        // The quotes are part of the search, so the mode must stand as a whole argument and cannot
        // match inside another word.
        EXPECT_TRUE(lastCall().contains(QStringLiteral("'") + c.mode + QStringLiteral("'"))) << c.name << ": " << lastCall().toStdString();
    }
    // Without readings the distance stays.
    const QString still = lastCall();
    // The clock has moved on by half a second, so an equal call shows that time alone does not
    // move the scene.
    update(readings(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(lastCall(), still);
}

// During a workout its own distance is sent unchanged. Afterwards the scene goes on from there by
// the readings, and the mode left in the snapshot outweighs what they suggest: power alone would
// give 'ride', but after a run it stays 'run'.
TEST_F(LandscapeControllerTest, AnEndedWorkoutCarriesOnFromItsDistanceAndKeepsItsMovement) {
    controller->restart(QStringLiteral("1"));
    controller->loadFinished();
    update(inWorkout(recording::WorkoutMode::Running, 4800.0));
    EXPECT_EQ(lastCall(), QStringLiteral("pedalwickLandscape.update(4800.0, 'run', 1000.0, 'km')"));
    // The unit changes only the last two arguments, the metres in one unit and its name; the
    // distance stays in metres.
    update(inWorkout(recording::WorkoutMode::Running, 5000.0), false);
    EXPECT_EQ(lastCall(), QStringLiteral("pedalwickLandscape.update(5000.0, 'run', 1609.344, 'mi')"));

    // Ended: the snapshot keeps the workout's mode; only a power meter reads.
    SensorSnapshot after = readings(std::nullopt, std::nullopt, 250);
    after.workoutMode = recording::WorkoutMode::Running;
    // The first reading after the end still shows 5000.0. Only the next one, half a second later,
    // adds to it.
    update(after);
    EXPECT_EQ(lastCall(), QStringLiteral("pedalwickLandscape.update(5000.0, 'run', 1000.0, 'km')"));
    update(after);
    const double later = lastCall().section(u'(', 1).section(u',', 0, 0).toDouble();
    EXPECT_GT(later, 5000.0);

    // A mock swim leaves the readings to decide.
    update(inWorkout(recording::WorkoutMode::MockSwim, 12.0));
    EXPECT_EQ(lastCall(), QStringLiteral("pedalwickLandscape.update(12.0, 'none', 1000.0, 'km')"));
    update(inWorkout(recording::WorkoutMode::Biking, 12.5));
    EXPECT_EQ(lastCall(), QStringLiteral("pedalwickLandscape.update(12.5, 'ride', 1000.0, 'km')"));
}

// An empty string is the answer of a call that worked, any other text is the page's error, and an
// invalid value means the call never ran. After the first failure further ones stay silent until
// the next load.
TEST_F(LandscapeControllerTest, BridgeFailuresAreLoggedOncePerPageLoad) {
    controller->restart(QStringLiteral("1"));
    controller->loadFinished();
    // Removes the lines logged by the restart and the load, so the counts below start at the first
    // answer.
    logs.clear();
    controller->answered(LandscapeController::UpdateAnswer, QString());
    controller->answered(LandscapeController::UpdateAnswer, QStringLiteral("TypeError: mode is not run, ride or none"));
    controller->answered(LandscapeController::UpdateAnswer, QVariant());
    EXPECT_EQ(landscapeLines(), std::vector<std::string>{"Bridge call failed: TypeError: mode is not run, ride or none"});
    controller->loadFinished();
    controller->answered(LandscapeController::UpdateAnswer, QVariant());
    // Three lines since the clearing: the first failure, one more line in between, and the failure
    // that the new load allowed to be logged again.
    EXPECT_EQ(landscapeLines().size(), 3u);
    EXPECT_EQ(landscapeLines().back(), "Bridge call failed: the page did not run the call");

    controller->loadFailed(QStringLiteral("ERR_FILE_NOT_FOUND"));
    EXPECT_EQ(logs.records().back().level, logging::LogLevel::Warn);
    EXPECT_EQ(landscapeLines().back(), "Scene failed to load: ERR_FILE_NOT_FOUND");
    EXPECT_TRUE(controller->ready()) << "a failed load changes nothing";
}

// The request needs a loaded page, sharing switched on and a full minute. The scheduler stands at
// 60 s without a page, at 120 s with sharing off and at 179 s just short of the minute; at 180 s
// the one request goes out.
TEST_F(LandscapeControllerTest, FrameStatisticsAreAskedForOnceAMinuteWhileSharingAndReportedWhenReadable) {
    scheduler.advance(60);
    EXPECT_TRUE(evaluated.empty()) << "no page yet";
    controller->restart(QStringLiteral("1"));
    controller->loadFinished();
    usage.sharing = false;
    scheduler.advance(60);
    EXPECT_TRUE(evaluated.empty()) << "sharing is off";
    usage.sharing = true;
    scheduler.advance(59);
    EXPECT_TRUE(evaluated.empty());
    scheduler.advance(1);
    ASSERT_EQ(evaluated.size(), 1u);
    EXPECT_EQ(evaluated[0], (std::pair<QString, int>{QStringLiteral("pedalwickLandscape.takeFrameStats()"),
                                                      LandscapeController::FrameStatsAnswer}));

    // The text is split at commas and parts that are empty or no number are skipped, so
    // "1800,x,12,3" still gives three numbers while "1800,12" gives too few. A bare number is not
    // text and reports nothing.
    const std::pair<QVariant, std::optional<std::array<quint32, 3>>> answers[] = {
        {QStringLiteral("1800,12,3"), std::array<quint32, 3>{1800, 12, 3}},
        {QStringLiteral("1800,12"), std::nullopt},
        {QStringLiteral("1800,,12,3"), std::array<quint32, 3>{1800, 12, 3}},
        {QStringLiteral("1800,x,12,3"), std::array<quint32, 3>{1800, 12, 3}},
        {QVariant(1800), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& [answer, reported] : answers) {
        // Emptied for each answer, so the size tells whether this very answer was reported.
        usage.minutes.clear();
        controller->answered(LandscapeController::FrameStatsAnswer, answer);
        EXPECT_EQ(usage.minutes.size(), reported ? 1u : 0u) << answer.toString().toStdString();
        if (reported && !usage.minutes.empty()) EXPECT_EQ(usage.minutes[0], *reported);
    }
}

// The workout's start wins over the current time. Milliseconds are cut off and not rounded:
// 1767225600999 ms gives 1767225600.
TEST_F(LandscapeControllerTest, TheSeedIsTheWorkoutsStartOrNowInWholeSeconds) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1767225600999, QTimeZone::utc());
    EXPECT_EQ(LandscapeController::seed(std::nullopt, now), QStringLiteral("1767225600"));
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(1767220000500, QTimeZone::utc());
    EXPECT_EQ(LandscapeController::seed(started, now), QStringLiteral("1767220000"));
    // Before 1970 the cut goes towards zero: -1500 ms gives -1, where rounding down would give -2.
    EXPECT_EQ(LandscapeController::seed(QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc()), now), QStringLiteral("-1"));
}

}  // namespace
