// The real application riding on simulated devices, ended without a word (SIGKILL) or by a signal (SIGTERM), also
// while its journal cannot be written, then started again: the workout is the pending push, as far as the journal
// had it. Each run has folders of its
// own (configuration, logs, runtime), so it never meets another test's application.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/resource.h>

#include "Onboarding/OnboardingFlow.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Simulation/SimCatalog.hpp"
#include "Support/Settings.hpp"
#include "recording/workout_journal.hpp"
#include "recording/workout_recording.hpp"
#include "support/folder_swapped_for_a_file.hpp"
#include "support/pixels.hpp"
#include "support/qt_printers.hpp"
#include "support/service_peer.hpp"

namespace {

using Recording = std::shared_ptr<recording::WorkoutRecording>;

constexpr int kLaunchMs = 30'000;

// A file-size limit put on a running process from outside, as `prlimit --pid PID --fsize=BYTES` does: no file
// the process writes may grow beyond `bytes`. The process's own handling of SIGXFSZ is left as it is. Lifted
// when it ends, or before.
class FileSizeLimitOnProcess {
public:
    FileSizeLimitOnProcess(qint64 pid, qint64 bytes) : pid_(static_cast<pid_t>(pid)) {
        EXPECT_EQ(::prlimit(pid_, RLIMIT_FSIZE, nullptr, &before_), 0) << std::strerror(errno);
        rlimit lowered = before_;
        lowered.rlim_cur = static_cast<rlim_t>(bytes);
        EXPECT_EQ(::prlimit(pid_, RLIMIT_FSIZE, &lowered, nullptr), 0) << std::strerror(errno);
    }
    ~FileSizeLimitOnProcess() { lift(); }
    FileSizeLimitOnProcess(const FileSizeLimitOnProcess&) = delete;
    FileSizeLimitOnProcess& operator=(const FileSizeLimitOnProcess&) = delete;

    void lift() {
        if (lifted_) return;
        lifted_ = true;
        ::prlimit(pid_, RLIMIT_FSIZE, &before_, nullptr);  // the process may have ended meanwhile
    }

private:
    pid_t pid_;
    rlimit before_{};
    bool lifted_ = false;
};

class JournalKillTest : public testing::Test {
protected:
    JournalKillTest() {
        for (const char* sub : {"config", "state", "runtime"}) QDir(dir.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The simulated power meter is remembered, so each launch connects it by itself.
        Settings settings(path("config/pedalwick.conf"));
        settings.set(SensorStore::rememberedDevicesKey, QStringList{simcatalog::powerMeter()});
        settings.set(OnboardingFlow::completedKey, OnboardingFlow::version);  // as a rider who set up long ago
    }
    ~JournalKillTest() override {
        if (app && app->state() != QProcess::NotRunning) {
            app->kill();
            app->waitForFinished(5000);
        }
    }

    QString path(const QString& relative) const { return QDir(dir.path()).filePath(relative); }
    QString journalFolder() const { return path(QStringLiteral("config/pedalwick/journal")); }
    // The size of the one journal's file.
    qint64 journalSize() const {
        const QFileInfoList files = QDir(journalFolder()).entryInfoList({QStringLiteral("*.journal")}, QDir::Files);
        return files.size() == 1 ? files.front().size() : -1;
    }
    bool running() const { return app && app->state() == QProcess::Running; }
    // How the application ended, for a test that expected it to go on.
    std::string howItEnded() const {
        if (running()) return "still running";
        if (app->exitStatus() == QProcess::CrashExit) return "the application was ended by signal " + std::to_string(app->exitCode());
        return "the application exited with " + std::to_string(app->exitCode());
    }
    static void saveShot(const QString& name) {
        if (const QString dir = qEnvironmentVariable("PEDALWICK_SHOT_DIR"); !dir.isEmpty()) {
            QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name);
        }
    }

    // Starts the application; with `ride`, a ride begins at once; with `plan`, that plan file's workout.
    void start(bool ride, const QString& plan = {}) {
        app = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PEDALWICK_SIMULATE"), QStringLiteral("1"));
        if (ride) env.insert(QStringLiteral("PEDALWICK_START_WORKOUT"), QStringLiteral("Biking"));
        else env.remove(QStringLiteral("PEDALWICK_START_WORKOUT"));
        if (!plan.isEmpty()) env.insert(QStringLiteral("PEDALWICK_START_PLAN"), plan);
        else env.remove(QStringLiteral("PEDALWICK_START_PLAN"));
        app->setProcessEnvironment(env);
        app->setProcessChannelMode(QProcess::ForwardedChannels);
        app->start(QStringLiteral(PEDALWICK_BINARY), {});
        ASSERT_TRUE(app->waitForStarted(kLaunchMs));
    }
    void signal(int number) { ::kill(static_cast<pid_t>(app->processId()), number); }
    void waitForExit() {
        ASSERT_TRUE(app->waitForFinished(kLaunchMs));
    }

    // Pixels of the line's amber at the bottom of the screen (the application's window fills it), as shown now.
    static int amberAtTheBottom() {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return pixelsOfColour(shot, QRect(shot.width() / 4, shot.height() - 60, shot.width() / 2, 60), 0xffffc42e, 60);
    }

    // The recording the one journal holds, or none.
    Recording journaled() const { return journaledIn(journalFolder()); }
    static Recording journaledIn(const QString& folder) {
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files);
        if (names.size() != 1) return nullptr;
        QFile file(QDir(folder).filePath(names.front()));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        const QByteArray text = file.readAll();
        auto read = recording::read_journal(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        return read ? read->recording : nullptr;
    }
    static std::size_t samples(const Recording& r) { return r ? r->payload_with_limit(100000).samples.size() : 0; }
    // Waits until the journal holds at least `count` samples.
    Recording waitForJournal(std::size_t count) {
        Recording found;
        (void)QTest::qWaitFor([&] { return samples(found = journaled()) >= count; }, kLaunchMs);
        EXPECT_GE(samples(found), count) << "the journal never held " << count << " samples";
        return found;
    }
    // The text of the newest session log.
    QString sessionLog() const {
        const QDir logs(path(QStringLiteral("state/pedalwick/logs")));
        const QStringList names = logs.entryList({QStringLiteral("session-*.log")}, QDir::Files, QDir::Name);
        if (names.isEmpty()) return {};
        QFile file(logs.filePath(names.last()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Waits until the newest session log has a line matching `pattern`; answers the match.
    QRegularExpressionMatch waitForLogLine(const QString& pattern) {
        const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
        QRegularExpressionMatch match;
        (void)QTest::qWaitFor([&] { return (match = line.match(sessionLog())).hasMatch(); }, kLaunchMs);
        EXPECT_TRUE(match.hasMatch()) << "no line " << pattern.toStdString() << " in:\n" << sessionLog().toStdString();
        return match;
    }
    // Once writing works again after a spell of failing writes, the seconds of the spell are written after all and
    // the canvas line goes; then SIGTERM stops the ride.
    void stopOnceTheSpellIsWritten(std::size_t before, int quiet) {
        waitForJournal(before + 15);
        EXPECT_TRUE(QTest::qWaitFor([&] { return amberAtTheBottom() <= quiet + 20; }, kLaunchMs)) << "and no more";
        signal(SIGTERM);
        waitForExit();
    }
    static void expectEverySecond(const Recording& r) {
        const auto all = r->payload_with_limit(100000).samples;
        for (std::size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].t, all[i - 1].t + 1) << "a second missing at " << i;
    }
    // A second launch finds the journaled workout as the pending push and keeps it.
    void expectRestoredAtTheNextLaunch(const Recording& kept) {
        start(false);
        waitForLogLine(QStringLiteral("INFO  \\[workout\\] Restored an unpushed workout from %1$")
                           .arg(QString::fromStdString(kept->payload().start_date_local)));
        waitForLogLine(QStringLiteral("INFO  \\[push\\] Ready to push$"));
        signal(SIGTERM);
        waitForExit();
        EXPECT_EQ(app->exitCode(), 0);
        const Recording still = journaled();
        ASSERT_TRUE(still) << "the pending push is kept on disk";
        EXPECT_EQ(still->workout_id(), kept->workout_id());
        EXPECT_EQ(samples(still), samples(kept));
    }

    QTemporaryDir dir;
    std::unique_ptr<QProcess> app;
};

}  // namespace

TEST_F(JournalKillTest, AKilledRideIsThePendingPushAtTheNextLaunchUpToItsLastJournalWrite) {
    start(true);
    waitForJournal(6);
    signal(SIGKILL);
    waitForExit();
    const Recording atKill = journaled();
    ASSERT_TRUE(atKill);
    EXPECT_GE(samples(atKill), 6u);
    expectRestoredAtTheNextLaunch(atKill);
}

TEST_F(JournalKillTest, SigtermStopsTheRideWithoutAskingAndLosesNothing) {
    start(true);
    waitForJournal(6);
    signal(SIGTERM);
    waitForExit();
    EXPECT_EQ(app->exitCode(), 0);
    const QRegularExpressionMatch stopped =
        waitForLogLine(QStringLiteral("INFO  \\[workout\\] Stopped: (\\d\\d):(\\d\\d) elapsed"));
    const Recording atStop = journaled();
    ASSERT_TRUE(atStop);
    const qint64 elapsed = stopped.captured(1).toLongLong() * 60 + stopped.captured(2).toLongLong();
    const auto all = atStop->payload_with_limit(100000).samples;
    ASSERT_FALSE(all.empty());
    EXPECT_GE(all.back().t, elapsed) << "every second up to the stop is on disk";
    EXPECT_LE(all.back().t, elapsed + 1);
    EXPECT_TRUE(sessionLog().contains(QStringLiteral("[app] signal 15 received, quitting")));
    expectRestoredAtTheNextLaunch(atStop);
}

// The start hooks of a launch that restores an unpushed workout start nothing: the workout stays pending, and
// its journal with it.
TEST_F(JournalKillTest, TheStartHooksLeaveARestoredWorkoutPending) {
    start(true);
    waitForJournal(6);
    signal(SIGTERM);
    waitForExit();
    const Recording kept = journaled();
    ASSERT_TRUE(kept);
    QFile plan(path(QStringLiteral("Tempo.json")));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(R"({"version": 1, "name": "Tempo", "sport": "bike", "steps": [{"seconds": 600, "watts": 200}]})");
    plan.close();

    const struct {
        bool ride;
        QString plan;
        const char* variable;
    } hooks[] = {{true, {}, "PEDALWICK_START_WORKOUT"}, {false, plan.fileName(), "PEDALWICK_START_PLAN"}};
    for (const auto& hook : hooks) {
        SCOPED_TRACE(hook.variable);
        start(hook.ride, hook.plan);
        waitForLogLine(QStringLiteral("INFO  \\[push\\] Ready to push$"));
        waitForLogLine(QStringLiteral("WARN  \\[app\\] %1 ignored: a workout is waiting to be pushed$").arg(hook.variable));
        waitForLogLine(QStringLiteral("INFO  \\[app\\] started$"));
        signal(SIGTERM);
        waitForExit();
        EXPECT_EQ(app->exitCode(), 0);
        EXPECT_FALSE(sessionLog().contains(QStringLiteral("[workout] Started"))) << sessionLog().toStdString();
        const Recording still = journaled();
        ASSERT_TRUE(still) << "the pending push is kept on disk";
        EXPECT_EQ(still->workout_id(), kept->workout_id());
        EXPECT_EQ(samples(still), samples(kept));
    }
}

// The journal's folder is no folder for a while (swapped for a plain file under the running application): the
// canvas says the ride is not being saved, and once writing works the seconds of the spell are written after all.
TEST_F(JournalKillTest, ASpellOfFailingWritesLosesNoSecond) {
    start(true);
    waitForJournal(6);
    const int quiet = amberAtTheBottom();
    std::size_t before = 0;
    {
        const testing_support::FolderSwappedForAFile failing(journalFolder());
        waitForLogLine(QStringLiteral("WARN  \\[workout\\] Cannot write the workout journal .*: Not a directory$"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return amberAtTheBottom() > quiet + 200; }, kLaunchMs)) << "the canvas says so";
        saveShot(QStringLiteral("app-ride-not-saved.png"));
        QTest::qWait(6'000);  // real time of the ride on purpose: the spell goes on over more writes, all failing
        before = samples(journaledIn(failing.away()));
    }
    stopOnceTheSpellIsWritten(before, quiet);
    const Recording atStop = journaled();
    ASSERT_TRUE(atStop);
    EXPECT_GE(samples(atStop), before + 15);
    expectEverySecond(atStop);
}

// The journal's folder, or only the ride's file, removed from outside at 12 s of the ride (rm -rf), then the
// application killed at 30 s: the next write made the whole journal again, so the next launch restores the ride
// from its first second up to the last write, at most 5 s before the kill.
TEST_F(JournalKillTest, AJournalRemovedDuringTheRideLosesOnlyTheSecondsAfterItsLastWrite) {
    const struct {
        const char* what;
        std::function<void(const QString& folder)> remove;
    } removals[] = {
        {"the journal folder", [](const QString& folder) { QDir(folder).removeRecursively(); }},
        {"the ride's journal file",
         [](const QString& folder) {
             for (const QString& name : QDir(folder).entryList({QStringLiteral("*.journal")}, QDir::Files)) {
                 QFile::remove(QDir(folder).filePath(name));
             }
         }},
    };
    for (const auto& removal : removals) {
        SCOPED_TRACE(removal.what);
        QDir(journalFolder()).removeRecursively();
        start(true);
        const Recording begun = waitForJournal(1);
        ASSERT_TRUE(begun);
        // How long the ride has gone, by the wall clock its journal began at.
        const auto rideSeconds = [&begun] {
            return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - begun->started_at();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return rideSeconds() >= 12.0; }, kLaunchMs));
        removal.remove(journalFolder());
        ASSERT_FALSE(journaled());
        waitForLogLine(QStringLiteral(
            "WARN  \\[workout\\] The workout journal .*\\.journal is gone: it is written again from its start$"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return rideSeconds() >= 30.0; }, kLaunchMs));
        const double killedAt = rideSeconds();
        signal(SIGKILL);
        waitForExit();

        const Recording atKill = journaled();
        ASSERT_TRUE(atKill) << "the journal reads";
        EXPECT_EQ(atKill->workout_id(), begun->workout_id());
        const auto all = atKill->payload_with_limit(100000).samples;
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().t, begun->payload_with_limit(100000).samples.front().t) << "from the ride's first second";
        EXPECT_GE(all.back().t, std::int64_t(killedAt) - 5) << "up to the last write, killed at " << killedAt << " s";
        expectEverySecond(atKill);
        expectRestoredAtTheNextLaunch(atKill);
    }
}

// The account answers a push of the ride with its upload job: the ride is the account server's now, and its
// journal goes while the popover still follows the job. The process that pushed it (the application's stores and
// main window) then quits, or is killed, before "Done": the next launch of the application restores nothing, and
// the account service got the ride once.
TEST_F(JournalKillTest, ARideTheAccountTookIsNotRestoredAfterAQuitOrAKillBeforeDone) {
    ServicePeer peer;
    ASSERT_TRUE(peer.running());
    peer.configure({{"user", QJsonObject{{"id", "u-1"}, {"strava", QJsonObject{{"connected", true}}}}},
                    {"job", QJsonObject{{"id", "job-1"}, {"statuses", QJsonArray{"processing"}}, {"error", ""},
                                        {"url", "https://www.strava.com/activities/1"}}}});
    const auto uploads = [&peer] {
        qsizetype count = 0;
        for (const QJsonValue& request : peer.requests()) {
            count += request[QStringLiteral("method")] == QStringLiteral("POST") &&
                     request[QStringLiteral("path")] == QStringLiteral("/api/workouts");
        }
        return count;
    };
    const struct {
        const char* end;
        const char* helperEnd;  // how the helper goes on once the account has the ride
        bool killed;
    } ends[] = {{"a quit", "quit", false}, {"a SIGKILL", "wait", true}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.end);
        const qsizetype uploadsBefore = uploads();
        QProcess pusher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        pusher.setProcessEnvironment(env);
        pusher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pusher.start(QStringLiteral(PEDALWICK_PUSH_HELPER), {journalFolder(), peer.url(QStringLiteral("/")).toString(),
                                                             peer.grant(), QLatin1String(end.helperEnd)});
        ASSERT_TRUE(pusher.waitForStarted(kLaunchMs));
        QByteArray said;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (said += pusher.readAllStandardOutput()).contains('\n'); }, 60'000))
            << "the push was never answered";
        EXPECT_TRUE(said.startsWith("pushed ")) << said.toStdString();
        if (end.killed) {
            // Killed once the removal is on disk, as the rider might a moment after the popover showed the job.
            const auto gone = [&] { return QDir(journalFolder()).entryList(QDir::Files).isEmpty(); };
            EXPECT_TRUE(QTest::qWaitFor(gone, kLaunchMs)) << "the journal of a ride the account took goes before Done";
            ::kill(static_cast<pid_t>(pusher.processId()), SIGKILL);
            ASSERT_TRUE(pusher.waitForFinished(kLaunchMs));
            EXPECT_EQ(pusher.exitStatus(), QProcess::CrashExit);
        } else {
            ASSERT_TRUE(pusher.waitForFinished(kLaunchMs)) << "the quit asks nothing";
            EXPECT_EQ(pusher.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(pusher.exitCode(), 0);
        }
        EXPECT_EQ(QDir(journalFolder()).entryList(QDir::Files), QStringList());

        start(false);
        waitForLogLine(QStringLiteral("INFO  \\[app\\] started$"));
        signal(SIGTERM);
        waitForExit();
        EXPECT_FALSE(sessionLog().contains(QStringLiteral("Restored an unpushed workout")))
            << sessionLog().toStdString();
        EXPECT_FALSE(sessionLog().contains(QStringLiteral("[push] Ready to push")));
        EXPECT_EQ(uploads() - uploadsBefore, 1);
    }
}

namespace {

// How a ride under a file-size limit ends.
enum class LimitedRide { LimitLiftedWhileRiding, StoppedUnderTheLimit };

void PrintTo(LimitedRide ride, std::ostream* os) {
    *os << (ride == LimitedRide::LimitLiftedWhileRiding ? "LimitLiftedWhileRiding" : "StoppedUnderTheLimit");
}

class FileSizeLimitTest : public JournalKillTest, public testing::WithParamInterface<LimitedRide> {};

}  // namespace

// A file-size limit put on the running application: a write that would pass it fails with "File too large" like
// any other failing write, where the limit's signal (SIGXFSZ) would end the application. The ride goes on, the
// canvas says it is not being saved, and what was written is restored at the next launch; the seconds of the
// spell are written after all once the limit is lifted while riding.
TEST_P(FileSizeLimitTest, TheRideGoesOnAndWhatWasWrittenIsRestored) {
    start(true);
    waitForJournal(6);
    const int quiet = amberAtTheBottom();
    std::size_t before = 0;
    {
        FileSizeLimitOnProcess limit(app->processId(), journalSize());  // not one byte more for the journal
        const bool shown = QTest::qWaitFor([&] { return !running() || amberAtTheBottom() > quiet + 200; }, kLaunchMs);
        ASSERT_TRUE(running()) << howItEnded();
        EXPECT_TRUE(shown) << "the canvas says the ride is not being saved";
        saveShot(QStringLiteral("app-ride-file-too-large.png"));
        QTest::qWait(6'000);  // real time of the ride on purpose: the spell goes on over more writes, all failing
        ASSERT_TRUE(running()) << howItEnded();
        before = samples(journaled());
        ASSERT_GE(before, 6u);
        if (GetParam() == LimitedRide::StoppedUnderTheLimit) {
            signal(SIGTERM);
            waitForExit();
            EXPECT_EQ(app->exitStatus(), QProcess::NormalExit) << howItEnded();
            EXPECT_EQ(app->exitCode(), 0);
        }
    }
    if (GetParam() == LimitedRide::LimitLiftedWhileRiding) stopOnceTheSpellIsWritten(before, quiet);
    const Recording kept = journaled();
    ASSERT_TRUE(kept);
    if (GetParam() == LimitedRide::StoppedUnderTheLimit) EXPECT_EQ(samples(kept), before) << "what was written, whole";
    else EXPECT_GE(samples(kept), before + 15);
    expectEverySecond(kept);
    expectRestoredAtTheNextLaunch(kept);
}

INSTANTIATE_TEST_SUITE_P(Rides, FileSizeLimitTest,
                         testing::Values(LimitedRide::LimitLiftedWhileRiding, LimitedRide::StoppedUnderTheLimit),
                         [](const testing::TestParamInfo<LimitedRide>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });
