// The workout journal through the sensor store: the running workout written every 5 s and at the stop, the
// pending push restored at the next launch, and each journal removed exactly when its workout stops being kept.
#include <QDir>
#include <QFile>

#include "store_fixture.hpp"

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
        journal = std::make_unique<WorkoutJournal>(folder());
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
