// Manual ERG on the simulated trainer: the switch, the ± taps, what is written, and the status line through
// every answer the trainer can give.
#include "store_fixture.hpp"

#include "Simulation/SimTrainer.hpp"
#include "plan/workout_plan.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::trainer;

}  // namespace

// Every test runs twice, once for each value of the bool parameter, so the expectations have to
// hold for both kinds of trainer. Tests read the journal through takeWrites(), often straight
// after an action to see what went out at once, and again after settle() to see what waited for an
// answer.
class ErgTest : public StoreTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        strictTrainer = GetParam();
        launch();
        settle();
        connectAndSettle(trainer());
        ASSERT_TRUE(store->ergAvailable());
        // Connected after the trainer, so the list starts with the first status text the test
        // itself causes.
        QObject::connect(store.get(), &SensorStore::ergStatusChanged, [this] { statuses << store->ergStatus(); });
        central->clearJournal();
    }
    // The control point writes since the last call, as hex.
    QStringList takeWrites() {
        // Reading also empties the journal, so each call covers only the time since the one
        // before, and a bare call serves to discard writes. Unlike a filter on the control point,
        // this takes writes to any characteristic.
        QStringList out;
        for (const SimCall& c : central->calls(SimCall::Kind::Write)) out << QString::fromLatin1(c.value.toHex(' '));
        central->clearJournal();
        return out;
    }
    SimTrainer& simTrainer() { return *central->deviceAs<SimTrainer>(trainer()); }

    QStringList statuses;
};

// Follows a manual hold through its whole life: on, moved, off, and on again with the last target.
// The first read comes before settle(), which proves that the target is held back until Request
// Control is answered.
TEST_P(ErgTest, ManualErgRequestsControlHoldsTheTargetAndMovesItInTaps) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    EXPECT_TRUE(store->ergEngaged());
    EXPECT_EQ(takeWrites(), QStringList{"00"}) << "the target waits for the trainer's answer";
    settle(0.1);
    EXPECT_EQ(takeWrites(), QStringList{"05 96 00"});
    EXPECT_EQ(statuses, (QStringList{"Requesting control…", "Trainer accepted command", "Setting target to 150 W…",
                                     "Trainer accepted command"}));
    EXPECT_EQ(central->world().ergTarget(), 150.0);

    store->adjustErgTarget(+5);
    store->adjustErgTarget(+5);
    EXPECT_EQ(store->ergTargetWatts(), 160);
    // From 160 W, a step of -200 would give -40, which is clamped to 0. The clamp matters on the
    // wire too, where the target is a signed 16-bit number.
    store->adjustErgTarget(-200);
    EXPECT_EQ(store->ergTargetWatts(), 0) << "never below 0 W";
    settle(0.1);
    // 155 W (9b) was written at the first tap. 160 W was waiting for that answer when 0 W took its
    // place, so it never reaches the trainer.
    EXPECT_EQ(takeWrites(), (QStringList{"05 9b 00", "05 00 00"})) << "the queued 160 W gave way to 0 W";
    // The three are 150, 155 and 0 W. Request Control does not count as a target.
    EXPECT_EQ(ergWrites, 3) << "every target written during a workout counts, a replaced one does not";

    statuses.clear();
    store->toggleErgEngaged();
    EXPECT_FALSE(store->ergEngaged());
    EXPECT_EQ(takeWrites(), QStringList{"08 01"});
    settle(0.1);
    EXPECT_EQ(statuses, (QStringList{"Stopping ERG…", "Trainer accepted command"}));
    EXPECT_FALSE(central->world().ergTarget());
    // A tap while ERG is off must leave the remembered target alone too: switching back on below
    // sends 0 W, not 5 W.
    store->adjustErgTarget(+5);
    EXPECT_TRUE(takeWrites().isEmpty()) << "± outside a hold does nothing";

    store->toggleErgEngaged();
    settle(0.1);
    EXPECT_EQ(takeWrites(), (QStringList{"00", "05 00 00"})) << "the last target comes back";
}

TEST_P(ErgTest, TheSwitchDoesNothingOutsideARide) {
    // Tried first with no workout at all, then during a run. Neither may write anything, not even
    // a Request Control.
    store->toggleErgEngaged();
    store->startWorkout(recording::WorkoutMode::Running);
    store->toggleErgEngaged();
    EXPECT_FALSE(store->ergEngaged());
    EXPECT_TRUE(takeWrites().isEmpty());
}

// Runs one table through a single hold, so the target climbs 5 W per case whether or not the
// trainer took the last one: 155 W in the first, 185 W in the seventh.
TEST_P(ErgTest, EveryAnswerOfTheTrainerShowsItsText) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    settle(0.1);
    struct Case {
        SimControlReply reply;
        const char* status;
        const char* indication;  // the Warn line "erg" of an answer of no meaning
    };
    // An indication reads 80, the op code it answers, then the result. [80 05 07] carries result
    // 7, which has no text of its own, while [80 05] lacks the result byte and is shown as 0. Only
    // these two also log the raw bytes.
    const std::vector<Case> cases{
        {{SimControlReply::Kind::Refuse, 0x02, {}}, "Command not supported", nullptr},
        {{SimControlReply::Kind::Refuse, 0x03, {}}, "Invalid parameter", nullptr},
        {{SimControlReply::Kind::Refuse, 0x04, {}}, "Operation failed", nullptr},
        {{SimControlReply::Kind::Refuse, 0x05, {}}, "Control not permitted — request control first", nullptr},  // after one retry
        {{SimControlReply::Kind::Refuse, 0x07, {}}, "Unexpected trainer response (7)", "Control point indication [80 05 07]"},
        {{SimControlReply::Kind::Garbled, 0x02, {}}, "Unexpected trainer response (0)", "Control point indication [80 05]"},
        {{SimControlReply::Kind::Normal, 0x02, {}}, "Trainer accepted command", nullptr},
    };
    for (const Case& c : cases) {
        logs.clear();
        // Set anew for each case, so the last one, with a normal reply, also shows that a working
        // trainer clears the not applied state left by the refusals.
        simTrainer().setControlReply(c.reply);
        store->adjustErgTarget(+5);
        const int target = store->ergTargetWatts();
        // Read before settle(), while the request is still unanswered. Afterwards the answer's
        // text replaces this one.
        EXPECT_EQ(store->ergStatus(), QString::fromUtf8(QByteArray("Setting target to ") + QByteArray::number(target) + " W…"));
        settle(0.1);
        EXPECT_EQ(store->ergStatus(), QString::fromUtf8(c.status));
        // Every answer but an acceptance leaves the target not applied, and says so.
        QStringList warnings;
        if (c.indication) warnings << QString::fromUtf8(c.indication);
        // The order of the two appends is part of the expectation: the raw indication is logged
        // first, then the target that was not applied.
        if (c.reply.kind != SimControlReply::Kind::Normal) {
            warnings << QStringLiteral("Target %1 W not applied: %2").arg(target).arg(QString::fromUtf8(c.status));
        }
        EXPECT_EQ(loggedAt(logging::LogLevel::Warn, "erg"), warnings);
        EXPECT_EQ(store->ergNotApplied(), c.reply.kind != SimControlReply::Kind::Normal);
    }
    logs.clear();
    simTrainer().setControlReply({SimControlReply::Kind::Silent, 0x02, {}});
    store->adjustErgTarget(+5);
    // The wait must outlast the store's limit for an answer, as the missing answer is only logged
    // once that has run out. The status keeps the 190 W text, so the log is where the failure
    // shows.
    settle(3.5);
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Setting target to 190 W…")) << "no answer leaves the status as written";
    EXPECT_EQ(loggedAt(logging::LogLevel::Warn, "erg"),
              (QStringList{"No answer to control point request 05", "Target 190 W not applied: No answer from the trainer"}));
}

TEST_P(ErgTest, StartingAndStoppingAWorkoutReleaseAManualHold) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    settle(0.1);
    takeWrites();
    // Stopping the workout releases the hold with 08 01. The status is read without settling,
    // before the trainer's answer to the stop can replace the text.
    store->stopWorkout();
    EXPECT_FALSE(store->ergEngaged());
    EXPECT_EQ(takeWrites(), QStringList{"08 01"});
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Workout stopped — ERG released"));
    // A start with nothing held sends no second release, and the status keeps the text of the
    // stop.
    store->startWorkout(recording::WorkoutMode::Biking);
    EXPECT_TRUE(takeWrites().isEmpty()) << "nothing held, nothing written";
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Workout stopped — ERG released"));
}

TEST_P(ErgTest, WithoutATrainerAWriteSaysControlIsUnavailable) {
    store->disconnectDevice(trainer());
    settle();
    EXPECT_FALSE(store->ergAvailable());
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Connect a trainer to enable ERG"));
    // Discards whatever the disconnect wrote, so the final check covers only the switch being used
    // without a trainer.
    takeWrites();
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer control unavailable"));
    EXPECT_TRUE(takeWrites().isEmpty());
}

// In a plan the switch and the taps mean something else than in manual ERG: the switch pauses and
// resumes the plan's control of the trainer, and the taps change an offset added to the plan's
// watts, not the target itself.
TEST_P(ErgTest, DuringAPlanTheSwitchPausesAndHoldsAndTheTapsMoveTheOffset) {
    auto plan = plan::WorkoutPlan::parse(
        R"({"version":1,"name":"Hold","sport":"bike","steps":[{"seconds":600,"watts":200},{"seconds":60,"erg":false}]})", std::nullopt);
    ASSERT_TRUE(plan.ok());
    store->startWorkout(std::move(plan).value());
    settle(1.0);
    EXPECT_EQ(takeWrites(), (QStringList{"00", "05 c8 00"}));
    EXPECT_TRUE(store->ergEngaged());

    settle(0.1);
    store->toggleErgEngaged();
    EXPECT_FALSE(store->ergEngaged());
    EXPECT_EQ(takeWrites(), QStringList{"08 01"});
    EXPECT_EQ(store->ergStatus(), QStringLiteral("ERG paused — tap to resume"));
    settle(2.0);
    // Only targets (05) are ruled out. With ERG paused, virtual gearing may write its own grade
    // requests, so an empty list would be too strict.
    for (const QString& w : takeWrites()) {
        EXPECT_FALSE(w.startsWith(QStringLiteral("05"))) << "the pause holds at the next ticks; gearing may take over";
    }

    store->toggleErgEngaged();
    settle(0.1);
    EXPECT_EQ(takeWrites(), (QStringList{"00", "05 c8 00"}));
    simpackets::IndoorBikeFields pedalling;
    // Power above zero is what counts as a working rider here. The next assertion makes sure the
    // engine runs before the immediate write is tested.
    pedalling.watts = 200;
    sendPacket(trainer(), 0x1826, 0x2AD2, simpackets::indoorBikeData(pedalling));
    settle(0.5);  // the engine runs: a target change reaches a working rider at once
    ASSERT_TRUE(store->snapshot().engineRunning);
    store->adjustErgTarget(+5);
    // 200 W plus an offset of 5 is 205 W, or cd. It is read without settling, so it cannot have
    // waited for a plan tick.
    EXPECT_EQ(takeWrites(), QStringList{"05 cd 00"}) << "the shifted target is written at once";
    store->adjustErgTarget(+5);
    EXPECT_EQ(store->ergOffsetWatts(), 10);
    // The second tap came while 205 W was unanswered, so its 210 W (d2) needs this moment before
    // it is written.
    settle(0.1);
    EXPECT_EQ(takeWrites(), QStringList{"05 d2 00"});
    EXPECT_EQ(store->ergTargetWatts(), 210);

    // Lets the answer to 210 W arrive first. Otherwise the release would still be queued behind it
    // when the next line reads the journal.
    settle(0.1);
    store->endPlan();
    EXPECT_EQ(takeWrites(), QStringList{"08 01"});
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Free ride — ERG released"));
    // The offset belongs to the plan and ends with it, so the 10 W do not carry over into the free
    // ride.
    EXPECT_EQ(store->ergOffsetWatts(), 0);
    EXPECT_FALSE(store->ergEngaged());
}

// Grades are simulation parameters, op code 11, and stay in force until replaced. A ride may take
// over the one it finds, but a run must not begin on a slope left by the gearing.
TEST_P(ErgTest, ARunStartsWithTheTrainerFlatWhileARideKeepsItsGrade) {
    simpackets::IndoorBikeFields riding;
    riding.speedKmh = 30.0;
    riding.watts = 200;
    sendPacket(trainer(), 0x1826, 0x2AD2, simpackets::indoorBikeData(riding));
    QStringList writes = takeWrites();
    ASSERT_EQ(writes.size(), 2) << "virtual gearing writes its first grade";
    EXPECT_EQ(writes[0], QStringLiteral("00"));
    EXPECT_TRUE(writes[1].startsWith(QStringLiteral("11")));

    store->startWorkout(recording::WorkoutMode::Biking);
    settle(2.0);
    // Further grade writes are allowed here; only a fresh Request Control would show that the
    // start had reset the trainer.
    EXPECT_FALSE(takeWrites().contains(QStringLiteral("00"))) << "the ride carries on from the grade in force";

    store->startWorkout(recording::WorkoutMode::Running);
    writes = takeWrites();
    ASSERT_EQ(writes.size(), 1);
    const QByteArray flat = QByteArray::fromHex(writes[0].toLatin1());
    // Op code, two bytes of wind speed, two of grade, and one each for rolling and wind resistance
    // make seven. The length is asserted before the bytes are indexed, and the grade sits at
    // offset 3.
    ASSERT_EQ(flat.size(), 7);
    EXPECT_EQ(flat[0], 0x11);
    EXPECT_EQ(flat.mid(3, 2), QByteArray(2, '\0')) << "grade 0";
    settle(3.0);
    EXPECT_TRUE(takeWrites().isEmpty()) << "a run is never geared";
}

TEST_P(ErgTest, ATrainerThatDropsMidRideGetsItsManualTargetBackWhenItReconnects) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    store->adjustErgTarget(+50);
    settle(0.1);
    takeWrites();
    // Unlike a trainer out of range, a dropped one comes back by itself: nothing below reconnects
    // it, and the hold is engaged again within the next second.
    central->apply(simfault::Drop{trainer()});
    settle(0.1);
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Connect a trainer to enable ERG"));
    EXPECT_FALSE(store->ergEngaged());
    EXPECT_TRUE(store->workoutRunning());
    settle(1.0);
    EXPECT_TRUE(store->ergEngaged());
    EXPECT_EQ(takeWrites(), (QStringList{"00", "05 c8 00"})) << "Request Control, then 200 W again";
    EXPECT_EQ(central->world().ergTarget(), 200.0);
}

TEST_P(ErgTest, APlanTrainerThatDropsIsAskedForControlAndGetsThePlansTargetAtTheNextTick) {
    auto plan = plan::WorkoutPlan::parse(R"({"version":1,"name":"Hold","sport":"bike","steps":[{"seconds":600,"watts":200}]})",
                                         std::nullopt);
    ASSERT_TRUE(plan.ok());
    store->startWorkout(std::move(plan).value());
    settle(1.0);
    EXPECT_EQ(takeWrites(), (QStringList{"00", "05 c8 00"}));
    central->apply(simfault::Drop{trainer()});
    // Leaves time for the reconnect and for plan ticks after it. The same pair as at the start is
    // expected, as control does not survive the connection and has to be requested again before
    // the 200 W.
    settle(1.5);
    EXPECT_EQ(takeWrites(), (QStringList{"00", "05 c8 00"}));
    EXPECT_TRUE(store->ergEngaged());
}

TEST_P(ErgTest, APlanStartedBeforeTheTrainerConnectsWritesItsTargetOnceTheTrainerIsThere) {
    store->disconnectDevice(trainer());
    settle();
    takeWrites();  // what letting the trainer go wrote
    auto plan = plan::WorkoutPlan::parse(R"({"version":1,"name":"Hold","sport":"bike","steps":[{"seconds":600,"watts":150}]})",
                                         std::nullopt);
    ASSERT_TRUE(plan.ok());
    store->startWorkout(std::move(plan).value());
    // Ticks pass without a trainer and must leave no trace. The target is not marked as sent, or
    // the plan would stay silent after the connection below.
    settle(1.0);  // the plan's target finds no trainer to take it
    EXPECT_EQ(takeWrites(), QStringList());
    connectAndSettle(trainer());
    settle(1.0);
    EXPECT_EQ(takeWrites(), (QStringList{"00", "05 96 00"}));
    EXPECT_EQ(central->world().ergTarget(), 150.0);
    EXPECT_TRUE(store->ergEngaged());
}

// testing::Bool() supplies false and true, and trainerKind turns each value into the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Trainers, ErgTest, testing::Bool(), StoreTest::trainerKind);
