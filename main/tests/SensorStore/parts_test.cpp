// The store's parts where they meet: the shared snapshot's announcements and the order of the parts' posted work.
#include <QSignalSpy>

#include "SensorStore/LiveSnapshot.hpp"
#include "SensorStore/PostedTasks.hpp"
#include "store_fixture.hpp"

namespace {
using simcatalog::heartStrap;
using namespace simpackets;
}  // namespace

// The steps share one snapshot and build on each other. The repeated 72.0 counts 0 only because
// the step before it stored 72.0, so reordering the table changes the expected numbers.
TEST(LiveSnapshotTest, AnnouncesEachChangedFieldOnceAndTheWorkoutSwitchBesides) {
    LiveSnapshot snapshot;
    QSignalSpy changed(&snapshot, &LiveSnapshot::changed);
    QSignalSpy workout(&snapshot, &LiveSnapshot::workoutActiveChanged);
    struct Step {
        const char* what;
        std::function<void()> write;
        // Both counts are the signals of this one write, not running totals, because the spies are
        // cleared before each step.
        int changes;
        int workoutChanges;
    };
    const std::vector<Step> steps = {
        {"a new reading", [&] { snapshot.set(&SensorSnapshot::heartRateBPM, 72.0); }, 1, 0},
        {"the same reading again", [&] { snapshot.set(&SensorSnapshot::heartRateBPM, 72.0); }, 0, 0},
        {"another flag", [&] { snapshot.set(&SensorSnapshot::hasHeartRate, true); }, 1, 0},
        {"the workout starts", [&] { snapshot.set(&SensorSnapshot::workoutActive, true); }, 1, 1},
        {"the workout still runs", [&] { snapshot.set(&SensorSnapshot::workoutActive, true); }, 0, 0},
        {"the plan readout", [&] { snapshot.set(&SensorSnapshot::planName, QStringLiteral("Tempo")); }, 1, 0},
        {"the workout stops", [&] { snapshot.set(&SensorSnapshot::workoutActive, false); }, 1, 1},
    };
    for (const Step& step : steps) {
        changed.clear();
        workout.clear();
        step.write();
        EXPECT_EQ(changed.count(), step.changes) << step.what;
        EXPECT_EQ(workout.count(), step.workoutChanges) << step.what;
    }
    // The name was written before the workout stopped and outlives it: clearing the switch touches
    // that one field only.
    EXPECT_EQ(snapshot.value().planName, QStringLiteral("Tempo"));
    EXPECT_FALSE(snapshot.workoutActive());
}

TEST(PostedTasksTest, WorkOfTwoPartsRunsInPostingOrderAndNeverAfterItsPartIsGone) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    QStringList ran;
    PostedTasks first(scheduler);
    // Held by pointer so that the test can destroy this part halfway through while the other one
    // lives on.
    auto second = std::make_unique<PostedTasks>(scheduler);
    first.post([&] { ran << QStringLiteral("first 1"); });
    second->post([&] { ran << QStringLiteral("second 1"); });
    first.post([&] { ran << QStringLiteral("first 2"); });
    second->post([&] { ran << QStringLiteral("second 2"); });
    // The clock is not moved: posted work is due at once, but it waits until the scheduler runs.
    scheduler.runDue();
    EXPECT_EQ(ran, (QStringList{"first 1", "second 1", "first 2", "second 2"}));

    ran.clear();
    // Posted ahead of "first 3", so if this task survived its part it would show up at the front
    // of the list.
    second->post([&] { ran << QStringLiteral("second, gone"); });
    first.post([&] { ran << QStringLiteral("first 3"); });
    // The part goes while its task is still queued. The scheduler must then skip that task and
    // still run the other part's.
    second.reset();
    scheduler.runDue();
    EXPECT_EQ(ran, QStringList{"first 3"});
}

// The readings and the workout are written by different parts; the store publishes every field change once.
TEST_F(StoreTest, SnapshotPublishesOneChangePerFieldWrittenWhicheverPartWritesIt) {
    launch();
    settle();
    connectAndSettle(heartStrap());
    // The spies are attached after the strap has settled, so whatever connecting changes is not
    // counted.
    QSignalSpy published(store.get(), &SensorStore::snapshotChanged);
    QSignalSpy running(store.get(), &SensorStore::workoutRunningChanged);

    // Two fields change here, the rate from 0 to 72 and its flag from false to true, which makes
    // two signals.
    sendPacket(heartStrap(), 0x180D, 0x2A37, heartRate({72, false, true, std::nullopt}));
    EXPECT_EQ(published.count(), 2) << "heart rate and its flag";
    published.clear();
    sendPacket(heartStrap(), 0x180D, 0x2A37, heartRate({72, false, true, std::nullopt}));
    EXPECT_EQ(published.count(), 0) << "the same reading changes nothing";

    store->startWorkout(recording::WorkoutMode::MockSwim);
    EXPECT_EQ(running.count(), 1);
    // The spy is not cleared between the two starts, so a count still at 1 means the second start
    // added nothing.
    store->startWorkout(recording::WorkoutMode::MockSwim);
    EXPECT_EQ(running.count(), 1) << "a workout started anew does not announce the switch again";
}
