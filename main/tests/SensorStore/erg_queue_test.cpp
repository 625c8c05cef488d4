// The trainer's control point under what real trainers do: a strict trainer that refuses a write while one is
// unanswered and answers a tenth of a second late, a trainer that drops and comes back in the middle of a step,
// refusals, and a trainer that takes control away.
#include "store_fixture.hpp"

#include "equipment/equipment_log.hpp"
#include "gearing/virtual_gears.hpp"
#include "plan/workout_plan.hpp"

namespace {
using simcatalog::heartStrap;
using simcatalog::trainer;

// Seconds by which the strict trainer's answer trails each request. The spacing checks below are
// measured against this value, so the timing expectations move with it.
constexpr double kAnswerDelay = 0.1;

// One 20 minute step at 200 W, long enough that no test here reaches its end. A parse failure is
// reported through EXPECT, which does not stop the test, so value() would still be called on the
// failed result.
std::shared_ptr<plan::WorkoutPlan> steadyPlan() {
    auto plan = plan::WorkoutPlan::parse(
        R"({"version":1,"name":"Steady","sport":"bike","steps":[{"seconds":1200,"watts":200}]})", std::nullopt);
    EXPECT_TRUE(plan.ok());
    return std::move(plan).value();
}

}  // namespace

// Drives the store against a trainer that takes one request at a time. Tests act on the store, let
// simulated time run with settle(), then compare the journalled control point writes and the
// collected status texts. TearDown() adds a check to every test here: nothing written since the
// last journal clear was refused for overlapping.
class ErgQueueTest : public StoreTest {
protected:
    void SetUp() override {
        launch();
        // Strictness is set before the trainer is connected, so even the first exchange of the
        // connection runs under it.
        simTrainer().setStrict(true, kAnswerDelay);
        settle();
        connectAndSettle(trainer());
        connectAndSettle(heartStrap());
        ASSERT_TRUE(store->ergAvailable());
        // Each status change is appended, so a test can check the whole sequence and not only the
        // final text. The recording starts after the connections, which keeps their status texts
        // out.
        QObject::connect(store.get(), &SensorStore::ergStatusChanged, [this] { statuses << store->ergStatus(); });
        // Starts every test with an empty journal, so the writes made while connecting are not
        // counted in the expectations.
        central->clearJournal();
    }
    // Only sees writes since the last clearJournal(), because refused() reads the same journal. A
    // test that clears midway drops the earlier part from this check.
    void TearDown() override { EXPECT_EQ(refused(), 0) << "one control point request at a time"; }

    SimTrainer& simTrainer() { return *central->deviceAs<SimTrainer>(trainer()); }
    // The control point writes since the journal was last cleared, as hex.
    QList<SimCall> controlCalls() const {
        // 0x2AD9 is the Fitness Machine Control Point. Filtering on it keeps writes to other
        // characteristics out of the expected lists, and journal order is kept, so neighbouring
        // entries can be compared by time.
        QList<SimCall> out;
        for (const SimCall& c : central->calls(SimCall::Kind::Write)) {
            if (c.characteristic == BleUuid::fromShort(0x2AD9)) out << c;
        }
        return out;
    }
    QStringList writes() const {
        QStringList out;
        // Bytes are separated by spaces, op code first. A target is op code 05 and a little-endian
        // 16-bit number of watts, so 150 W (0x0096) reads "05 96 00".
        for (const SimCall& c : controlCalls()) out << QString::fromLatin1(c.value.toHex(' '));
        return out;
    }
    int refused() const {
        int n = 0;
        for (const SimCall& c : controlCalls()) n += c.refused ? 1 : 0;
        return n;
    }

    // The trainer comes back in range: Request Control, and the target as soon as control is granted.
    void expectTargetRightAfterControlWhenBack(const char* target, double watts) {
        // Cleared before the trainer returns, so that the two writes expected below are exactly
        // those the return causes.
        central->clearJournal();
        central->apply(simfault::Range{trainer(), true});
        settle(2.0);
        const QList<SimCall> calls = controlCalls();
        // An ASSERT, because the next line indexes both calls. On failure it leaves only this
        // helper, and the calling test goes on.
        ASSERT_EQ(writes(), (QStringList{"00", QString::fromLatin1(target)}));
        // The near-zero tolerance is the point: a target that waited for the next plan tick, which
        // comes every half second, would land later than the 0.1 s answer and fail here.
        EXPECT_NEAR(calls[1].at - calls[0].at, kAnswerDelay, 1e-6) << "written as soon as control was granted";
        EXPECT_EQ(central->world().ergTarget(), watts);
        EXPECT_TRUE(store->ergEngaged());
    }

    QStringList statuses;
};

// Covers the shared queue for the three kinds of request: control (00), simulation grade (11) and
// target power (05). Grades come from virtual gearing, so the test first needs a riding speed, and
// then two shifts in quick succession.
TEST_F(ErgQueueTest, OneRequestInFlightForControlTargetsAndGrades) {
    store->startWorkout(recording::WorkoutMode::Biking);
    simpackets::IndoorBikeFields riding;
    riding.speedKmh = 30.0;
    riding.watts = 200;
    sendPacket(trainer(), 0x1826, 0x2AD2, simpackets::indoorBikeData(riding));
    store->shiftGear(+1);
    store->shiftGear(+1);
    settle(1.0);
    QStringList ops;
    // Only the op code is compared, as the grade bytes depend on the gearing formula. The value is
    // checked through the simulated world instead.
    for (const QString& w : writes()) ops << w.left(2);
    EXPECT_EQ(ops, (QStringList{"00", "11"})) << "the grade of the first shift gave way to the second's";
    // Gear 14 is where the two shifts up end, and 30 km/h divided by 3.6 gives the metres per
    // second the formula takes. The 0.01 tolerance allows for the grade being sent in steps of
    // 0.01 %.
    EXPECT_NEAR(central->world().gradePercent(), gearing::virtual_gear_grade(14, 30.0 / 3.6), 0.01);
    const QList<SimCall> calls = controlCalls();
    // Compares each write with the one before it. The gap must be at least the answer delay, less
    // a nanosecond for floating point rounding.
    for (qsizetype i = 1; i < calls.size(); ++i) {
        EXPECT_GE(calls[i].at - calls[i - 1].at, kAnswerDelay - 1e-9) << "each write waits for the answer before it";
    }
    EXPECT_EQ(store->gear(), 14);

    central->clearJournal();
    store->toggleErgEngaged();
    settle(1.0);
    // Control is requested again although the grade was already accepted, so switching to ERG
    // always costs two exchanges here: 00, then 150 W.
    EXPECT_EQ(writes(), (QStringList{"00", "05 96 00"}));
    EXPECT_EQ(central->world().ergTarget(), 150.0);
    EXPECT_EQ(statuses.mid(statuses.size() - 4), (QStringList{"Requesting control…", "Trainer accepted command",
                                                              "Setting target to 150 W…", "Trainer accepted command"}));
}

TEST_F(ErgQueueTest, QuickTapsEndOnTheLastTargetWithNothingRefused) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    settle(1.0);
    central->clearJournal();
    const int countedBefore = ergWrites;
    // Six taps of 5 W take the target from 150 to 180 W with no time passing between them. 155 W
    // (9b) goes out at once as nothing is pending; 160 to 175 W are each replaced while waiting,
    // and 180 W (b4) follows the answer.
    for (int i = 0; i < 6; ++i) store->adjustErgTarget(+5);
    EXPECT_EQ(store->ergTargetWatts(), 180);
    settle(1.0);
    EXPECT_EQ(writes(), (QStringList{"05 9b 00", "05 b4 00"})) << "the first tap at once, the last after its answer";
    EXPECT_EQ(central->world().ergTarget(), 180.0);
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer accepted command"));
    EXPECT_EQ(ergWrites - countedBefore, 2) << "only the targets written count";
    // with_state() lends the log to the lambda, which copies out the one count needed. The Request
    // Control write is not part of the 3: they are 150, 155 and 180 W.
    const std::uint32_t sent = store->equipment()->with_state(
        [&](const equipment::Log& log) { return log.devices.at(trainer().toStdString()).controls_sent; });
    EXPECT_EQ(sent, 3u) << "150 W, then the two written taps";
}

TEST_F(ErgQueueTest, ATargetRefusedForWantOfControlIsRetriedOnceAfterControlIsAskedFor) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    settle(1.0);
    central->clearJournal();
    statuses.clear();
    // The refusal carries result 5, control not permitted, applies to op code 05 and is spent
    // after one answer. The Request Control in between is therefore accepted, and the second 160 W
    // goes through.
    simTrainer().setControlReply({SimControlReply::Kind::Refuse, 0x05, 0x05, 1});
    store->adjustErgTarget(+10);
    settle(1.0);
    EXPECT_EQ(writes(), (QStringList{"05 a0 00", "00", "05 a0 00"}));
    EXPECT_EQ(statuses, (QStringList{"Setting target to 160 W…", "Requesting control…", "Trainer accepted command",
                                     "Setting target to 160 W…", "Trainer accepted command"}));
    EXPECT_EQ(central->world().ergTarget(), 160.0);

    central->clearJournal();
    // A count of -1 keeps the refusal in force, so the retried 170 W (aa) is refused as well. This
    // is what would show an endless retry.
    simTrainer().setControlReply({SimControlReply::Kind::Refuse, 0x05, 0x05, -1});
    store->adjustErgTarget(+10);
    settle(1.0);
    EXPECT_EQ(writes(), (QStringList{"05 aa 00", "00", "05 aa 00"})) << "retried once, not in a loop";
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Control not permitted — request control first"));
}

// Nothing settles between the calls, so Request Control is still unanswered when the workout
// stops. 150 W and then 155 W were waiting behind it; the stop (08 01) replaces them, but still
// waits its turn after the 00.
TEST_F(ErgQueueTest, AStopOvertakesEverythingQueued) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    store->adjustErgTarget(+5);
    store->stopWorkout();
    settle(1.0);
    EXPECT_EQ(writes(), (QStringList{"00", "08 01"})) << "the queued targets were dropped";
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer accepted command"));
    EXPECT_FALSE(central->world().ergTarget());
}

TEST_F(ErgQueueTest, AfterADropMidStepThePlansTargetFollowsTheAnswerToRequestControl) {
    store->startWorkout(steadyPlan());
    settle(2.0);
    ASSERT_EQ(central->world().ergTarget(), 200.0);
    central->apply(simfault::Range{trainer(), false});
    statuses.clear();
    logs.clear();
    settle(3.0);  // six plan ticks without the trainer
    EXPECT_EQ(statuses, QStringList{"Connect a trainer to enable ERG"}) << "no write is tried while it is away";
    EXPECT_FALSE(store->ergEngaged()) << "the panel does not claim a target the trainer does not hold";
    EXPECT_TRUE(store->workoutRunning());

    // The plan went on running during the absence and is still in its 200 W step, so c8 is its
    // current target.
    expectTargetRightAfterControlWhenBack("05 c8 00", 200);
}

TEST_F(ErgQueueTest, AfterADropManualErgGetsItsTargetRightAfterControlIsGranted) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    store->adjustErgTarget(+25);
    settle(1.0);
    central->apply(simfault::Range{trainer(), false});
    settle(2.5);
    EXPECT_FALSE(store->ergEngaged());
    // 150 W plus the 25 W tap is 175 W, or af. With no plan to supply a target, the store has to
    // remember the manual one across the drop.
    expectTargetRightAfterControlWhenBack("05 af 00", 175);
}

TEST_F(ErgQueueTest, ManualErgSwitchedOnWhileTheTrainerIsAwayIsWrittenWhenItIsBack) {
    store->startWorkout(recording::WorkoutMode::Biking);
    central->apply(simfault::Range{trainer(), false});
    settle(1.0);
    // The switch is remembered even though nothing can be written. The status reports the failure
    // now, and the default 150 W goes out once control is granted.
    store->toggleErgEngaged();
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer control unavailable"));
    settle(2.0);
    expectTargetRightAfterControlWhenBack("05 96 00", 150);
}

TEST_F(ErgQueueTest, ATrainerThatWithdrawsControlIsAskedOnceAndNotInALoop) {
    store->startWorkout(steadyPlan());
    settle(2.0);
    central->clearJournal();
    logs.clear();
    // The trainer gives up control on its own, without a request from the store. The store must
    // then ask again and repeat the plan's 200 W, since the target was lost with the control.
    central->send(trainer(), simTrainer().withdrawControl());
    settle(1.0);
    EXPECT_EQ(loggedAt(logging::LogLevel::Info, "erg").filter(QStringLiteral("withdrew")),
              QStringList{"Trainer withdrew control — requesting it again"});
    EXPECT_EQ(writes(), (QStringList{"00", "05 c8 00"}));
    EXPECT_EQ(central->world().ergTarget(), 200.0);
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer accepted command"));

    // Taken away again within 30 s: the athlete decides.
    central->clearJournal();
    central->send(trainer(), simTrainer().withdrawControl());
    // Five seconds span about ten plan ticks, so this also shows that the running plan does not
    // bring the target back by itself.
    settle(5.0);
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Control not permitted — request control first"));
    EXPECT_EQ(loggedAt(logging::LogLevel::Info, "erg").filter(QStringLiteral("withdrew")).size(), 1);
}

TEST_F(ErgQueueTest, ARegainTheTrainerRefusesEndsThere) {
    store->startWorkout(recording::WorkoutMode::Biking);
    store->toggleErgEngaged();
    settle(1.0);
    central->clearJournal();
    // No op code is named, so the refusal is not limited to targets as in the retry test. The 150
    // W still follows the refused 00, but its own refusal must not start another round of control
    // request and target.
    simTrainer().setControlReply({SimControlReply::Kind::Refuse, 0x05, std::nullopt, -1});
    central->send(trainer(), simTrainer().withdrawControl());
    settle(5.0);
    EXPECT_EQ(writes(), (QStringList{"00", "05 96 00"})) << "nothing retried";
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Control not permitted — request control first"));
}
