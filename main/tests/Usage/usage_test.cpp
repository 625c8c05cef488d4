/*
 * Each test drives a Usage built on a temporary directory, its own settings and a hand-moved
 * clock. Reports made to it become counts in memory, which start() and quitting() write to a
 * pending file, and timers begun by start() hand the batch to the uploader. The uploader here only
 * keeps the request, and the test ends it through its callback: no value means sent, a text means
 * it failed. A new Usage on the same settings and directory plays the next launch of the program.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "SessionLog/SessionLog.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "Usage/Usage.hpp"
#include "support/log_capture.hpp"
#include "usage/usage_log.hpp"

namespace {

// usage is declared after the settings and the scheduler it is built on, so it is destroyed before
// them.
struct UsageTest : ::testing::Test {
    QTemporaryDir dir;
    QString config = dir.filePath(QStringLiteral("config/pedalwick"));  // made by the first save
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    ManualClock clock;
    ManualScheduler scheduler{clock};
    testing_support::LogCapture logs{logging::LogLevel::Info};
    std::unique_ptr<Usage> usage;

    struct Upload {
        QByteArray body;
        Usage::Done done;
    };
    std::vector<Upload> uploads;

    void SetUp() override { usage = make(); }

    // The settings and the config directory stay the same from call to call, so what one instance
    // leaves behind is what the next one finds. Another version makes the next launch one after an
    // update.
    std::unique_ptr<Usage> make(QString version = QStringLiteral("1.2.0")) {
        auto made = std::make_unique<Usage>(settings, scheduler,
                                            Usage::Environment{config, version, QStringLiteral("debian 12"), QStringLiteral("x86_64")});
        made->setUploader([this](const QByteArray& body, Usage::Done done) { uploads.push_back({body, std::move(done)}); });
        return made;
    }
    bool pendingFileExists() const { return QFile::exists(config + QStringLiteral("/usage-pending.json")); }
    // A missing file and one that is no JSON object both read as an empty object, so tests that
    // care about the difference ask pendingFileExists() too.
    QJsonObject pendingFile() const {
        QFile file(config + QStringLiteral("/usage-pending.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    // This returns a copy, so a result kept by a test does not change with later reports and can
    // be compared with them.
    usage::Counts counts() const { return usage->log().state().counts; }
};

TEST_F(UsageTest, StartWithSharingOffOnlyRemembersTheVersion) {
    usage->start();
    EXPECT_EQ(settings.text(Usage::lastVersionKey), QStringLiteral("1.2.0"));
    EXPECT_EQ(counts().launches, 0u);
    EXPECT_EQ(scheduler.pending(), 0u);
    EXPECT_FALSE(pendingFileExists());
}

TEST_F(UsageTest, SwitchingOnMakesAnInstallIdThatOutlivesSwitchingOff) {
    usage->setEnabled(true);
    const auto id = settings.text(Usage::installIdKey);
    ASSERT_TRUE(id.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")).match(*id).hasMatch());
    EXPECT_TRUE(settings.value(Usage::enabledKey));
    // The id has to survive this, or one installation would appear as a new one after each switch.
    usage->setEnabled(false);
    usage->setEnabled(true);
    EXPECT_EQ(settings.text(Usage::installIdKey), id);
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Usage data on", "Usage data off", "Usage data on"}));
    EXPECT_EQ(scheduler.pending(), 0u);  // switching on starts no sending
}

TEST_F(UsageTest, SharingOnSendsAfter120SecondsThenHourly) {
    usage->setEnabled(true);
    usage->start();
    ASSERT_TRUE(pendingFileExists());
    EXPECT_EQ(pendingFile().value(QStringLiteral("launches")).toInt(), 1);
    EXPECT_TRUE(pendingFile().value(QStringLiteral("updates")).toArray().isEmpty());  // first launch: no update

    // 119 s and then one more pin the first sending to exactly 120 s after start.
    scheduler.advance(119);
    EXPECT_TRUE(uploads.empty());
    scheduler.advance(1);
    ASSERT_EQ(uploads.size(), 1u);
    // What is sent is the same batch that lies on disk, so a sending that fails loses nothing.
    EXPECT_EQ(QJsonDocument::fromJson(uploads[0].body).object(), pendingFile());
    EXPECT_EQ(pendingFile().value(QStringLiteral("installId")).toString(), settings.text(Usage::installIdKey));

    // The line break in the answer becomes a space in the log, so a reply cannot pass for a log
    // line of its own. The counts and the file stay for the next try.
    uploads[0].done(QStringLiteral("server said no\nERROR [app] forged"));
    EXPECT_EQ(logs.messages().back(), "Usage data not sent: server said no ERROR [app] forged");
    EXPECT_EQ(logs.records().back().level, logging::LogLevel::Info);
    EXPECT_EQ(counts().launches, 1u);
    EXPECT_TRUE(pendingFileExists());

    // 120 s have passed, so 3479 more reach 3599 and the next one 3600. A failed sending is not
    // tried again before the hourly tick.
    scheduler.advance(3600 - 120 - 1);
    EXPECT_EQ(uploads.size(), 1u);
    scheduler.advance(1);  // the hourly tick, an hour after start
    ASSERT_EQ(uploads.size(), 2u);
    usage->problem("ble", false);  // counted while the request is under way
    uploads[1].done(std::nullopt);
    EXPECT_EQ(counts(), usage::Counts{});
    EXPECT_FALSE(pendingFileExists());

    scheduler.advance(3600);  // nothing counted since: nothing to send
    EXPECT_EQ(uploads.size(), 2u);
    usage->problem("erg", true);
    scheduler.advance(3600);
    EXPECT_EQ(uploads.size(), 3u);
}

TEST_F(UsageTest, AnUpdateIsCountedOnlyWhenSharingWasOnAtTheLaunchAfterIt) {
    // This stands for what an earlier launch left. start() compares it with its own version,
    // 1.2.0, and then stores that one.
    settings.set(Usage::lastVersionKey, QStringLiteral("1.1.0"));
    usage->setEnabled(true);
    usage->start();
    const QJsonArray updates = pendingFile().value(QStringLiteral("updates")).toArray();
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].toObject(), (QJsonObject{{"from", "1.1.0"}, {"to", "1.2.0"}, {"ok", true}}));

    // Off during the launch that saw the next update, on again at the one after: no update entry.
    usage->setEnabled(false);
    auto second = make(QStringLiteral("1.3.0"));
    // Although sharing is off, this launch stores 1.3.0 as the last version. The third one then
    // compares 1.3.0 with 1.3.0 and sees no update.
    second->start();
    second->setEnabled(true);
    usage = make(QStringLiteral("1.3.0"));
    usage->start();
    EXPECT_TRUE(pendingFile().value(QStringLiteral("updates")).toArray().isEmpty());
}

TEST_F(UsageTest, PendingCountsOfAnEarlierLaunchAreMergedAtStart) {
    usage->setEnabled(true);
    usage->start();
    usage->problem("ble", false);
    // Counting writes nothing to disk, so without this call the problem would be missing from the
    // file the next launch reads.
    usage->quitting();
    const QJsonObject saved = pendingFile();
    // The key is the target followed by the kind: false gives "ble.warn", true would give
    // "ble.error".
    EXPECT_EQ(saved.value(QStringLiteral("problems")).toObject(), (QJsonObject{{"ble.warn", 1}}));

    usage = make();
    usage->start();
    // One launch from the file and this one make 2; the problem comes from the file alone.
    EXPECT_EQ(counts().launches, 2u);
    EXPECT_EQ(counts().problems.at("ble.warn"), 1u);

    // A file that is not a batch is skipped and replaced at the next save.
    QFile file(usage->pendingFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not json");
    file.close();
    usage = make();
    usage->start();
    // The two launches counted so far were only in the file that was overwritten, so the count
    // begins again with this launch.
    EXPECT_EQ(counts().launches, 1u);
    EXPECT_EQ(pendingFile().value(QStringLiteral("launches")).toInt(), 1);
}

TEST_F(UsageTest, WorkoutShapeIsAlwaysForwardedEverythingElseOnlyWhileOn) {
    // The same reports run once with sharing off and once with it on, so only the consent can
    // explain a difference. Their order matters: a workout must have ended before its outcome can
    // be attached to it.
    const auto report = [&] {
        usage->overlay(true);
        usage->workoutStarted();
        usage->ergWritten();
        usage->gearingWritten();
        usage->panelOpen(usage::UsagePanel::Whiteboard, 60);
        usage->workoutEnded(recording::WorkoutMode::Biking, true, false, 1800);
        usage->workoutOutcome(usage::UsageOutcome::Pushed);
        usage->pushResult(true, QStringLiteral("complete"), 2.0);
        usage->problem("ble", true);
        usage->landscapeMinute(100, 1, 0);
        usage->onboarding(QStringLiteral("units"), false);
    };
    report();
    const usage::State off = usage->log().state();
    // While off the counts stay empty and no ended workout waits for an outcome, yet the flags for
    // erg, gearing and overlay are still set.
    EXPECT_EQ(off.counts, usage::Counts{});
    EXPECT_TRUE(off.erg_used && off.gearing_used && off.overlay_used && off.overlay_on);
    EXPECT_FALSE(off.pending.has_value());

    usage->setEnabled(true);
    report();
    const usage::Counts on = counts();
    EXPECT_EQ(on.panels.size(), 1u);
    ASSERT_EQ(on.workouts.size(), 1u);
    EXPECT_EQ(on.workouts[0].outcome, "pushed");
    EXPECT_EQ(on.pushes.size(), 1u);
    EXPECT_EQ(on.problems.size(), 1u);
    EXPECT_EQ(on.landscape.minutes, 1u);
    EXPECT_EQ(on.onboarding.furthest.size(), 1u);
    EXPECT_FALSE(pendingFileExists());  // counting alone writes nothing

    // Dropped even while on: problems under "usage" and landscape minutes without frames.
    usage->problem("usage", true);
    usage->landscapeMinute(0, 0, 0);
    // Comparing with the whole earlier copy also catches a dropped report that touched some other
    // count.
    EXPECT_EQ(counts(), on);
}

TEST_F(UsageTest, SwitchingOffClearsTheCountsAndThePendingFile) {
    usage->setEnabled(true);
    usage->start();
    usage->workoutStarted();
    usage->workoutEnded(recording::WorkoutMode::Running, false, false, 600);
    ASSERT_TRUE(pendingFileExists());
    usage->setEnabled(false);
    EXPECT_EQ(counts(), usage::Counts{});
    EXPECT_FALSE(pendingFileExists());
    // 4000 s pass both the first sending at 120 s and the hourly tick at 3600 s.
    scheduler.advance(4000);  // the timers of this launch still tick, and do nothing
    EXPECT_TRUE(uploads.empty());
    // The ended workout never got an outcome. Quitting while off must not turn it into a count or
    // write the file again.
    usage->quitting();
    EXPECT_FALSE(pendingFileExists());
}

TEST_F(UsageTest, QuittingCountsAWaitingWorkoutAsUnpushedAndSaves) {
    usage->setEnabled(true);
    usage->workoutStarted();
    usage->workoutEnded(recording::WorkoutMode::Biking, false, true, 90);
    // No outcome was reported, so quitting has to settle the workout before it saves, or the file
    // would go without it.
    usage->quitting();
    const QJsonArray workouts = pendingFile().value(QStringLiteral("workouts")).toArray();
    ASSERT_EQ(workouts.size(), 1);
    EXPECT_EQ(workouts[0].toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("unpushed"));
    // 90 s are 1.5 minutes and are stored as 2.
    EXPECT_EQ(workouts[0].toObject().value(QStringLiteral("minutes")).toInt(), 2);
}

// A waiting workout kept on disk is the pending push again at the next launch: it is not lost.
TEST_F(UsageTest, QuittingDoesNotCountAWaitingWorkoutKeptForTheNextLaunch) {
    usage->setEnabled(true);
    usage->workoutStarted();
    usage->workoutEnded(recording::WorkoutMode::Biking, false, true, 90);
    usage->quitting(true);
    EXPECT_TRUE(pendingFile().value(QStringLiteral("workouts")).toArray().isEmpty());
}

TEST_F(UsageTest, WithoutInstallIdOrUploaderNothingIsSent) {
    usage->setEnabled(true);
    usage->start();
    ASSERT_TRUE(pendingFileExists());
    settings.remove(Usage::installIdKey);  // removed by hand
    // A batch without an install id is not kept: quitting removes the file that start() wrote. The
    // counts in memory remain, which is why one launch is still there at the end.
    usage->quitting();
    EXPECT_FALSE(pendingFileExists());
    scheduler.advance(120);
    EXPECT_TRUE(uploads.empty());

    // Sharing was on already, but the call still makes an id because there is none.
    usage->setEnabled(true);  // a new id
    usage->setUploader(nullptr);
    // Without an uploader send() stops before it saves, so the file removed above does not come
    // back.
    usage->send();
    EXPECT_FALSE(pendingFileExists());  // not even saved
    EXPECT_EQ(counts().launches, 1u);
}

TEST_F(UsageTest, TheConsentFollowsDirectSettingWritesAndProblemsComeFromAnyThread) {
    settings.set(Usage::enabledKey, true);  // the menu's toggle writes the setting
    EXPECT_TRUE(usage->enabled());
    std::vector<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads report under the same key at once, 100 times each. Anything less than 400
        // at the end would mean that two increments ran into each other.
        threads.push_back(QThread::create([this] {
            for (int i = 0; i < 100; ++i) usage->problem("ble", false);
        }));
        threads.back()->start();
    }
    // The counts are read only after every thread has ended. QThread::create() leaves the object
    // to the caller, and a thread must not be deleted while it runs.
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    EXPECT_EQ(counts().problems.at("ble.warn"), 400u);
}

TEST_F(UsageTest, SessionLogWarningsAndErrorsReachTheProblemCounts) {
    usage->setEnabled(true);
    // The log passes the target and whether it is an error to this callback, which is the only
    // link between the two classes here.
    SessionLog log(dir.filePath(QStringLiteral("logs")), clock,
                   [this](std::string_view target, bool error) { usage->problem(target, error); });
    // This warning counts too, so the callback does not depend on the log having been started.
    log.warn("ble", QStringLiteral("before start"));
    log.start();
    log.error("push", QStringLiteral("refused"));
    log.info("app", QStringLiteral("fine"));
    logging::warn("pedalwick::decode", "short packet");
    log.warn("usage", QStringLiteral("not counted"));
    // Of "pedalwick::decode" only the last part becomes the key. The info line is no problem and
    // the target "usage" is dropped by Usage itself, so three of the five reports remain.
    EXPECT_EQ(counts().problems, (usage::KeyedCounts<std::uint32_t>{{"ble.warn", 1}, {"decode.warn", 1}, {"push.error", 1}}));
}

}  // namespace
