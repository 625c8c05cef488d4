// The workout journal through the sensor store: the running workout written every 5 s and at the stop, the
// pending push restored at the next launch, and each journal removed exactly when its workout stops being kept.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <functional>

#include "store_fixture.hpp"
#include "support/file_size_limit.hpp"
#include "support/folder_swapped_for_a_file.hpp"

#include "recording/workout_journal.hpp"
#include "recording/workout_payload.hpp"
#include "recording/workout_recording.hpp"

namespace {
using simcatalog::powerMeter;
using namespace simpackets;
}  // namespace

class JournalTest : public StoreTest {
protected:
    void SetUp() override { launchWithJournal(); }
    // One launch of the application with its journal in the test's folder (a new process: a new journal).
    void launchWithJournal() {
        store.reset();
        journal = std::make_unique<WorkoutJournal>(folder(), scheduler);
        launch();
        settle();
        connectAndSettle(powerMeter());
    }
    QString folder() const { return dir.filePath(QStringLiteral("journal")); }
    QStringList files() const { return QDir(folder()).entryList({QStringLiteral("*.journal")}, QDir::Files); }
    void ride(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            sendPacket(powerMeter(), 0x1818, 0x2A63, cyclingPower({210, std::nullopt}));
            settle(1.0);
        }
    }
    // The recording the one journal on disk holds, once every write asked for is there.
    std::shared_ptr<recording::WorkoutRecording> onDisk() {
        journal->waitUntilWritten();
        const QStringList names = files();
        if (names.size() != 1) {
            ADD_FAILURE() << "journals on disk: " << names.join(u' ').toStdString();
            return nullptr;
        }
        QFile file(QDir(folder()).filePath(names.front()));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        auto read = recording::read_journal(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        EXPECT_TRUE(read.ok());
        return read ? read->recording : nullptr;
    }
    static std::size_t sampleCount(const recording::WorkoutRecording& r) { return r.payload_with_limit(100000).samples.size(); }
    static std::string everySample(const recording::WorkoutRecording& r) {
        return recording::workout_payload_json(r.payload_with_limit(100000));
    }
    QString onlyFile() const { return QDir(folder()).filePath(files().value(0)); }
    QString onDiskPath() {
        journal->waitUntilWritten();
        return onlyFile();
    }
};

TEST_F(JournalTest, ARunningRideIsWrittenEveryFiveSecondsAndIsThePendingPushAfterACrash) {
    store->startWorkout(recording::WorkoutMode::Biking);
    const QString id = logged("workout").front().section(u'(', 1).chopped(1);
    ride(12);
    auto written = onDisk();
    ASSERT_TRUE(written);
    EXPECT_EQ(QString::fromStdString(written->workout_id()), id);
    EXPECT_EQ(sampleCount(*written), 10u) << "the writes at 5 s and 10 s";

    launchWithJournal();  // the process ended without a word
    const auto pending = store->pendingPush();
    ASSERT_TRUE(pending);
    EXPECT_EQ(QString::fromStdString(pending->workout_id()), id);
    EXPECT_EQ(sampleCount(*pending), 10u);
    EXPECT_EQ(recording::workout_payload_json(pending->payload()), recording::workout_payload_json(written->payload()));
    EXPECT_EQ(store->pushStatus(), QStringLiteral("Ready to push"));
    EXPECT_TRUE(logged("workout").contains(
        QStringLiteral("Restored an unpushed workout from %1").arg(QString::fromStdString(pending->payload().start_date_local))));
    EXPECT_EQ(files().size(), 1) << "kept until it stops being the pending push";
}

TEST_F(JournalTest, TheStopWritesEverySampleAndTheJournalGoesExactlyWhenTheWorkoutStopsBeingKept) {
    const struct {
        const char* how;
        std::function<void(SensorStore&)> release;
    } cases[] = {
        {"discarded", [](SensorStore& s) { s.discardPendingPush(); }},
        {"a new start", [](SensorStore& s) { s.startWorkout(recording::WorkoutMode::Running); }},
        {"quit without pushing", [](SensorStore& s) { s.discardWorkout(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        store->stopWorkout();
        store->discardPendingPush();
        store->startWorkout(recording::WorkoutMode::Biking);
        ride(7);
        store->stopWorkout();
        const auto written = onDisk();
        ASSERT_TRUE(written);
        EXPECT_EQ(sampleCount(*written), 7u) << "nothing lost at the stop";
        c.release(*store);
        if (store->workoutRunning()) store->discardWorkout();
        journal->waitUntilWritten();
        EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    }
}

TEST_F(JournalTest, QuitWithoutPushingDuringAWorkoutLeavesNoJournal) {
    store->startWorkout(recording::WorkoutMode::Biking);
    ride(11);
    store->discardWorkout();
    ride(6);  // the tick goes on until the teardown: nothing is written any more
    journal->waitUntilWritten();
    EXPECT_TRUE(files().isEmpty());
    launchWithJournal();
    EXPECT_FALSE(store->pendingPush());
}

TEST_F(JournalTest, AWorkoutReplacedByANewStartTakesItsJournalAlong) {
    store->startWorkout(recording::WorkoutMode::Biking);
    ride(6);
    const auto replaced = onDisk();
    ASSERT_TRUE(replaced);
    store->startWorkout(recording::WorkoutMode::Running);
    const auto run = onDisk();  // the only journal left
    ASSERT_TRUE(run);
    EXPECT_NE(run->workout_id(), replaced->workout_id());
    EXPECT_EQ(run->mode(), recording::WorkoutMode::Running);
}

TEST_F(JournalTest, AWorkoutThatWouldNotBecomeAPendingPushLeavesNoJournal) {
    store->startWorkout(recording::WorkoutMode::Biking);
    journal->waitUntilWritten();
    EXPECT_EQ(files().size(), 1) << "begun with the workout";
    settle(3.0);  // no power: no engine time, nothing worth pushing
    store->stopWorkout();
    journal->waitUntilWritten();
    EXPECT_TRUE(files().isEmpty());

    store->startWorkout(recording::WorkoutMode::Biking);
    settle(6.0);
    launchWithJournal();  // crashed with a journal of nothing worth pushing
    EXPECT_FALSE(store->pendingPush());
    journal->waitUntilWritten();
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(JournalTest, AJournalCutInTheMiddleOfItsLastWriteIsRestoredUpToTheWriteBefore) {
    store->startWorkout(recording::WorkoutMode::Biking);
    ride(11);
    journal->waitUntilWritten();
    const QString path = QDir(folder()).filePath(files().front());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(R"({"samples":[[11,0.0,210.0,0.0,0.0,0.0,tr)");
    }
    launchWithJournal();
    ASSERT_TRUE(store->pendingPush());
    EXPECT_EQ(sampleCount(*store->pendingPush()), 10u);
    store->pendingPush()->set_note("Felt good");
    journal->write(store->pendingPush());  // a later record starts on a line of its own
    launchWithJournal();
    ASSERT_TRUE(store->pendingPush());
    EXPECT_EQ(store->pendingPush()->note(), "Felt good");
}

// Writes that fail for a while (the file may not grow, one write is cut short, the folder is not a folder)
// lose no second: what failed is taken back and written again once writing works.
TEST_F(JournalTest, ASpellOfFailingWritesLosesNoSecond) {
    const struct {
        const char* what;
        std::function<std::shared_ptr<void>()> begin;
        const char* reason;
    } spells[] = {
        {"every write fails", [this] { return std::make_shared<testing_support::FileSizeLimit>(static_cast<rlim_t>(QFileInfo(onlyFile()).size())); },
         "File too large"},
        {"a write is cut short, then they fail",
         [this] { return std::make_shared<testing_support::FileSizeLimit>(static_cast<rlim_t>(QFileInfo(onlyFile()).size() + 60)); }, "File too large"},
        {"the folder is a plain file", [this] { return std::make_shared<testing_support::FolderSwappedForAFile>(folder()); },
         "Not a directory"},
    };
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell.what);
        QSignalSpy notices(store.get(), &SensorStore::journalNoticeChanged);
        store->startWorkout(recording::WorkoutMode::Biking);
        ride(12);
        journal->waitUntilWritten();
        EXPECT_EQ(store->journalNotice(), "");
        {
            const auto failing = spell.begin();
            ride(20);  // four writes fail
            journal->waitUntilWritten();
            EXPECT_EQ(store->journalNotice(), QStringLiteral("This ride is not being saved: ") + QLatin1String(spell.reason));
        }
        ride(12);
        journal->waitUntilWritten();
        EXPECT_EQ(store->journalNotice(), "") << "gone once a write works";
        EXPECT_EQ(notices.size(), 2) << "said, then taken back";
        store->stopWorkout();
        const auto ridden = store->pendingPush();
        ASSERT_TRUE(ridden);
        ASSERT_EQ(sampleCount(*ridden), 44u);
        {
            QFile file(onDiskPath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            const auto read = recording::read_journal(std::string_view(text.constData(), static_cast<size_t>(text.size())));
            ASSERT_TRUE(read.ok());
            EXPECT_FALSE(read->damage) << "what failed left no trace: " << *read->damage;
            EXPECT_EQ(read->torn_bytes, 0u);
        }

        launchWithJournal();  // the process ends without a word
        ASSERT_TRUE(store->pendingPush());
        EXPECT_EQ(everySample(*store->pendingPush()), everySample(*ridden)) << "every second restored";
        store->discardPendingPush();
        journal->waitUntilWritten();
    }
}

// The journal's folder or the ride's file removed from outside during the ride, or the file cut short: the next
// write finds it so and writes the whole journal again from its header at once, with one warning. Nothing is
// lost, and the canvas says nothing: the ride is on disk again at once.
TEST_F(JournalTest, AJournalRemovedOrCutShortDuringTheRideIsWrittenAgainWhole) {
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* said;
    } cases[] = {
        {"the folder removed", [this] { QDir(folder()).removeRecursively(); }, "is gone"},
        {"the file removed", [this] { QFile::remove(onlyFile()); }, "is gone"},
        {"the file cut short", [this] { QFile::resize(onlyFile(), QFileInfo(onlyFile()).size() / 2); }, "holds "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy notices(store.get(), &SensorStore::journalNoticeChanged);
        const qsizetype warningsBefore = loggedAt(logging::LogLevel::Warn, "workout").size();
        store->startWorkout(recording::WorkoutMode::Biking);
        ride(12);
        journal->waitUntilWritten();
        c.damage();
        ride(20);
        journal->waitUntilWritten();
        store->stopWorkout();
        const auto ridden = store->pendingPush();
        ASSERT_TRUE(ridden);
        ASSERT_EQ(sampleCount(*ridden), 32u);
        const auto written = onDisk();
        ASSERT_TRUE(written) << "the journal begins with its header";
        EXPECT_EQ(everySample(*written), everySample(*ridden)) << "every second, before and after";
        const QStringList warnings = loggedAt(logging::LogLevel::Warn, "workout").mid(warningsBefore);
        EXPECT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
        const QString begins = QStringLiteral("The workout journal %1 %2").arg(onlyFile(), QLatin1String(c.said));
        EXPECT_TRUE(warnings.value(0).startsWith(begins)) << warnings.value(0).toStdString();
        EXPECT_TRUE(warnings.value(0).endsWith(": it is written again from its start"));
        EXPECT_EQ(notices.size(), 0) << "nothing failed";

        launchWithJournal();  // the process ends without a word
        ASSERT_TRUE(store->pendingPush());
        EXPECT_EQ(everySample(*store->pendingPush()), everySample(*ridden)) << "every second restored";
        store->discardPendingPush();
        journal->waitUntilWritten();
    }
}

// At launch only a file that never held a workout is removed: an empty one, or the beginning of a header that
// a crash cut. Anything else that does not read, or that is too large to be a journal, stays where it is.
TEST_F(JournalTest, AJournalThatCannotBeReadIsLeftOnDisk) {
    store->startWorkout(recording::WorkoutMode::Biking);
    ride(7);
    store->stopWorkout();
    journal->waitUntilWritten();
    QFile ridden(onlyFile());
    ASSERT_TRUE(ridden.open(QIODevice::ReadOnly));
    const QByteArray journalText = ridden.readAll();
    ridden.close();
    store->discardPendingPush();
    journal->waitUntilWritten();

    QByteArray noise(5000, 0);
    QRandomGenerator random(37);
    for (char& byte : noise) byte = static_cast<char>(random.bounded(256));
    noise.replace('\n', 'n');
    const QByteArray header = journalText.left(journalText.indexOf('\n') + 1);
    const struct {
        const char* name;
        QByteArray text;
        qint64 size;  // beyond the text: a sparse tail
        bool removed;
    } cases[] = {
        {"0a000000-0000-4000-8000-000000000001.journal", "", 0, true},
        {"0a000000-0000-4000-8000-000000000002.journal", header.left(50), 0, true},
        {"0a000000-0000-4000-8000-000000000003.journal", noise, 0, false},
        {"0a000000-0000-4000-8000-000000000004.journal", "{\"lap\":1}\n", 0, false},
        {"0a000000-0000-4000-8000-000000000005.journal", header + "{\"samples\":[[1,0,2\n", 0, false},
        {"0a000000-0000-4000-8000-000000000006.journal", journalText, 17 * 1024 * 1024, false},
    };
    for (const auto& c : cases) {
        QFile file(QDir(folder()).filePath(QLatin1String(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.text);
        if (c.size > 0) file.resize(c.size);
    }
    launchWithJournal();
    journal->waitUntilWritten();
    EXPECT_FALSE(store->pendingPush()) << "nothing could be read";
    QStringList unread;
    for (const auto& c : cases) {
        if (!c.removed) unread << QLatin1String(c.name);
    }
    EXPECT_EQ(store->journalNotice(), QStringLiteral("Workout journals could not be read: ") + unread.join(u", "));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder()).filePath(QLatin1String(c.name));
        EXPECT_EQ(!QFile::exists(path), c.removed);
        if (c.removed) continue;
        EXPECT_EQ(QFileInfo(path).size(), std::max<qint64>(c.text.size(), c.size)) << "left as it was";
        EXPECT_EQ(loggedAt(logging::LogLevel::Warn, "workout").filter(path).size(), 1)
            << loggedAt(logging::LogLevel::Warn, "workout").join(u'\n').toStdString();
    }
}

// A journal written by an earlier version of the application reads as it always did.
TEST_F(JournalTest, AJournalOfTheVersionBeforeIsRestoredAsItWas) {
    const QString name = QStringLiteral("282163e9-b33f-497e-b252-dbfff3e2b85e");
    const QDir data(QStringLiteral(PEDALWICK_TEST_DATA_DIR "/journals"));
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::copy(data.filePath(name + QStringLiteral(".journal")), QDir(folder()).filePath(name + QStringLiteral(".journal"))));
    QFile payload(data.filePath(name + QStringLiteral(".payload.json")));
    ASSERT_TRUE(payload.open(QIODevice::ReadOnly));
    launchWithJournal();
    ASSERT_TRUE(store->pendingPush());
    EXPECT_EQ(everySample(*store->pendingPush()), payload.readAll().toStdString());
    EXPECT_EQ(store->pendingLostSeconds(), 0);
    EXPECT_EQ(store->journalNotice(), "");
    EXPECT_TRUE(loggedAt(logging::LogLevel::Warn, "workout").isEmpty());
}

// The finished workout is let go while its journal cannot be removed (the folder is a plain file): the rider is
// told, the removal is tried again every few seconds, and once it works nothing comes back at the next launch.
// Handed to the account server, the workout stays pending for this session, and a note typed then writes no
// journal of it again, not even as the application ends.
TEST_F(JournalTest, AJournalThatCannotBeRemovedIsRemovedOnceItCanAndTheWorkoutIsNotRestored) {
    const struct {
        const char* how;
        std::function<void(SensorStore&)> release;
        bool staysPending;
    } cases[] = {
        {"trashed", [](SensorStore& s) { s.discardPendingPush(); }, false},
        {"quit without pushing", [](SensorStore& s) { s.discardWorkout(); }, false},
        {"handed to the account server", [](SensorStore& s) { s.pendingHandedOver(*s.pendingWorkoutId()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        store->startWorkout(recording::WorkoutMode::Biking);
        ride(8);
        store->stopWorkout();
        ASSERT_TRUE(onDisk());
        const int warningsBefore = int(loggedAt(logging::LogLevel::Warn, "workout").size());
        {
            const testing_support::FolderSwappedForAFile failing(folder());
            c.release(*store);
            journal->waitUntilWritten();
            EXPECT_EQ(store->journalNotice(), "A finished workout's journal cannot be removed: Not a directory");
            settle(12.0);  // tried again, and again
            journal->waitUntilWritten();
            EXPECT_EQ(store->journalNotice(), "A finished workout's journal cannot be removed: Not a directory");
            EXPECT_EQ(QDir(failing.away()).entryList({QStringLiteral("*.journal")}, QDir::Files).size(), 1);
            EXPECT_EQ(store->hasPendingPush(), c.staysPending);
        }
        settle(5.0);
        journal->waitUntilWritten();
        EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
        if (c.staysPending) {
            store->setPendingNote(QStringLiteral("Typed after the push"));
            settle(1.0);
            journal->waitUntilWritten();
            EXPECT_TRUE(files().isEmpty()) << "a note of a workout handed over is not journaled";
            store->setPendingNote(QStringLiteral("Typed just before the end"));
        }
        EXPECT_EQ(store->journalNotice(), "");
        const QStringList warnings = loggedAt(logging::LogLevel::Warn, "workout").mid(warningsBefore);
        EXPECT_EQ(warnings.size(), 1) << "said once: " << warnings.join(u'\n').toStdString();
        EXPECT_TRUE(warnings.value(0).startsWith("Cannot remove the workout journal "));

        launchWithJournal();  // the application ends, with a note still to be written, and starts again
        EXPECT_FALSE(store->pendingPush());
        journal->waitUntilWritten();
        EXPECT_TRUE(files().isEmpty());
    }
}

// While the removal fails the workout is still on disk: should the application end then, it is restored at the
// next launch that can read it, as the canvas line said.
TEST_F(JournalTest, ARemovalStillFailingWhenTheApplicationEndsLeavesTheWorkoutForTheNextLaunch) {
    store->startWorkout(recording::WorkoutMode::Biking);
    ride(8);
    store->stopWorkout();
    const auto ridden = onDisk();
    ASSERT_TRUE(ridden);
    {
        const testing_support::FolderSwappedForAFile failing(folder());
        store->discardPendingPush();
        journal->waitUntilWritten();
        EXPECT_EQ(store->journalNotice(), "A finished workout's journal cannot be removed: Not a directory");
        store.reset();
        journal.reset();
    }
    launchWithJournal();
    ASSERT_TRUE(store->pendingPush());
    EXPECT_EQ(everySample(*store->pendingPush()), everySample(*ridden));
}
