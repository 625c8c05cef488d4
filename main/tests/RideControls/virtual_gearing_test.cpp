// Virtual gearing on the simulated trainer: when the grade is written, how often, and the gear keys.
#include "ride_fixture.hpp"

#include "gearing/virtual_gears.hpp"
#include "landscape/virtual_speed.hpp"

namespace {
using simcatalog::trainer;

// Serves as the tolerance for EXPECT_NEAR, since the grade read back from the trainer has been cut
// to hundredths and can differ from the computed one by up to one such step.
constexpr double kGradeStep = 0.01;  // the control point carries the grade in hundredths of a percent

// The expected grade comes from the gearing library's own function, so these tests check when a
// grade is written and for which gear and speed, not the formula. The speed is in metres per
// second, so a packet's km/h must be divided by 3.6 first.
double gradeAt(int gear, double speedMps) { return gearing::virtual_gear_grade(static_cast<std::uint8_t>(gear), speedMps); }
}  // namespace

// The parameter picks the lenient trainer (false) or the strict one (true). TearDown looks for
// refused writes in the journal, so a test that calls clearJournal() hides any earlier refusal
// from it.
class GearingTest : public RideOnEitherTrainer {};

// Follows a new link from no gearing, through an adopted but unwritten control point, to the first
// grade. The writes are checked before the pause and their effect on the trainer after it, because
// the trainer needs time to answer.
TEST_P(GearingTest, TheFirstIndoorBikeDataRequestsControlAndWritesTheGradeOfGear12) {
    EXPECT_FALSE(store->gearingActive()) << "no trainer yet";
    connectAndSettle(trainer());
    ASSERT_TRUE(store->gearingActive());
    EXPECT_TRUE(controlWrites().isEmpty()) << "adopting the control point writes nothing by itself";

    indoorBikeData(30.0);
    // In the fitness machine protocol op code 00 is Request Control and 11 sets the simulation
    // parameters, which include the grade. Control has to be asked for first, or the trainer may
    // refuse the grade.
    EXPECT_EQ(controlOps(), (QStringList{"00", "11"}));
    EXPECT_EQ(logged("erg").filter(QStringLiteral("Virtual gearing")), QStringList{"Virtual gearing on, gear 12"});
    settle(0.1);
    EXPECT_TRUE(central->deviceAs<SimTrainer>(trainer())->controlGranted());
    EXPECT_NEAR(trainerGrade(), gradeAt(12, 30.0 / 3.6), kGradeStep);
    EXPECT_EQ(store->ergStatus(), QStringLiteral("Trainer accepted command"));
}

TEST_P(GearingTest, TheGradeIsForTheTrainersSpeedElseTheSpeedOfThePowerElseStandingStill) {
    struct Case {
        const char* name;
        std::optional<double> kmh;
        std::optional<std::int16_t> watts;
        double speedMps;
    };
    // 36 km/h / 3.6 is 10 m/s. The first case also carries 250 W, so it shows that a reported
    // speed wins over the speed derived from power.
    const Case cases[] = {
        {"trainer speed", 36.0, 250, 10.0},
        {"power only", std::nullopt, 250, landscape::virtual_speed_mps(250)},
        {"neither", std::nullopt, std::nullopt, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        settle();
        connectAndSettle(trainer());
        // The grade follows the packet's speed at once, its power from the next packet on.
        indoorBikeData(c.kmh, c.watts);
        // Longer than the one second that must lie between two grade writes. A shorter pause would
        // hold back the grade of the second packet, the first one that can use the power.
        settle(1.5);
        indoorBikeData(c.kmh, c.watts);
        settle(0.1);
        // Just the first two writes are compared because the second packet can add another grade.
        // With power alone the first grade is for standing still and the next for the speed of 250
        // W.
        ASSERT_EQ(controlOps().mid(0, 2), (QStringList{"00", "11"}));
        EXPECT_NEAR(trainerGrade(), gradeAt(12, c.speedMps), kGradeStep);
    }
}

// Two limits are tested apart from each other: the size of the change first, then the time since
// the last write. The clock is the simulated one, so the pauses are exact.
TEST_P(GearingTest, AGradeIsRewrittenOnlyWhenItMovesByATenthAndNotWithinASecond) {
    connectAndSettle(trainer());
    indoorBikeData(20.0);
    settle(2.0);
    // Drops the opening Request Control and grade, so that the counts below cover later writes
    // alone.
    central->clearJournal();

    indoorBikeData(20.0);
    indoorBikeData(21.0);
    EXPECT_TRUE(controlWrites().isEmpty()) << "a steady or nearly steady speed writes nothing more";

    indoorBikeData(50.0);
    const double firstAt = clock.monotonicSeconds();
    EXPECT_EQ(controlOps(), QStringList{"11"}) << "a grade that moved by 0.1 or more, without a new Request Control";
    // The packet after this pause comes 0.9 s after the write and is held back, although 50 to 20
    // km/h is a large change. A further 0.2 s makes 1.1 s, and the same speed is then written.
    settle(0.9);
    indoorBikeData(20.0);
    EXPECT_EQ(controlOps().size(), 1) << "not sooner than a second after the previous write";
    settle(0.2);
    indoorBikeData(20.0);
    EXPECT_EQ(controlOps(), (QStringList{"11", "11"}));
    const SimJournal writes = central->calls(SimCall::Kind::Write);
    EXPECT_GE(writes.last().at - firstAt, 1.0);
    settle(0.1);
    EXPECT_NEAR(trainerGrade(), gradeAt(12, 20.0 / 3.6), kGradeStep);
}

// Covers the keys without a trainer, while a request is unanswered, with menu modifiers and at
// both ends of the gear range. pressKey() returning false means that nothing consumed the key and
// it goes on to the views.
TEST_P(GearingTest, GearKeysShiftAndWriteAtOnceOnlyWhileGearingIsActive) {
    EXPECT_FALSE(pressKey(Qt::Key_Plus, Qt::ShiftModifier)) << "without a trainer the key reaches the views";
    EXPECT_EQ(store->gear(), 12);

    connectAndSettle(trainer());
    // No bike data has arrived yet, so this key press is what makes the store request control. The
    // log line then names gear 13, the gear in use when gearing came on.
    EXPECT_TRUE(pressKey(Qt::Key_Plus, Qt::ShiftModifier));
    EXPECT_EQ(store->gear(), 13);
    EXPECT_EQ(controlOps(), QStringList{"00"}) << "the grade waits for the answer to Request Control";
    settle(0.1);
    EXPECT_EQ(controlOps(), (QStringList{"00", "11"}));
    EXPECT_EQ(logged("erg").filter(QStringLiteral("Virtual gearing")), QStringList{"Virtual gearing on, gear 13"});
    // Two presses without a pause: gear 14 is written at once, while gear 15 has to wait for the
    // answer to that write. This gives three writes now and a fourth after the pause.
    EXPECT_TRUE(pressKey(Qt::Key_Equal));
    EXPECT_TRUE(pressKey(Qt::Key_Equal));
    EXPECT_EQ(store->gear(), 15);
    EXPECT_EQ(controlOps(), (QStringList{"00", "11", "11"})) << "a gear change writes at once when nothing is unanswered";
    settle(0.1);
    EXPECT_EQ(controlOps(), (QStringList{"00", "11", "11", "11"})) << "the next right after the trainer's answer";
    // The speed is 0 because this test sends no bike data.
    EXPECT_NEAR(trainerGrade(), gradeAt(15, 0.0), kGradeStep);

    EXPECT_FALSE(pressKey(Qt::Key_Minus, Qt::ControlModifier));
    EXPECT_FALSE(pressKey(Qt::Key_Equal, Qt::MetaModifier));
    EXPECT_FALSE(pressKey(Qt::Key_Minus, Qt::AltModifier));
    EXPECT_EQ(store->gear(), 15) << "chords go to the menus";

    // Nine shifts take gear 15 to 24; the other 21 must change nothing. Likewise 23 of the 30
    // minus keys below reach gear 1 from 24.
    for (int i = 0; i < 30; ++i) store->shiftGear(+1);
    EXPECT_EQ(store->gear(), 24);
    central->clearJournal();
    EXPECT_TRUE(pressKey(Qt::Key_Plus, Qt::ShiftModifier)) << "consumed at the top gear too";
    EXPECT_TRUE(controlWrites().isEmpty()) << "a shift past the end writes nothing";
    for (int i = 0; i < 30; ++i) pressKey(Qt::Key_Minus);
    EXPECT_EQ(store->gear(), 1);
    central->clearJournal();
    EXPECT_TRUE(pressKey(Qt::Key_Underscore, Qt::ShiftModifier));
    EXPECT_EQ(store->gear(), 1);
    EXPECT_TRUE(controlWrites().isEmpty());
}

// Control belongs to one link, so a grant from before the drop must not be reused. The gear stays
// at 12 throughout.
TEST_P(GearingTest, AfterTheTrainersLinkEndsGearingRequestsControlAgain) {
    connectAndSettle(trainer());
    indoorBikeData(30.0);
    central->apply(simfault::Drop{trainer()});
    settle();
    EXPECT_FALSE(store->gearingActive());
    EXPECT_FALSE(pressKey(Qt::Key_Equal));
    // Calls the store directly, so the refusal to shift is shown to sit in the store too and not
    // just in the key handling.
    store->shiftGear(+1);
    EXPECT_EQ(store->gear(), 12) << "no shift while gearing is off";

    connectAndSettle(trainer());
    central->clearJournal();
    indoorBikeData(30.0);
    EXPECT_EQ(controlOps(), (QStringList{"00", "11"}));
    settle(0.1);
    EXPECT_TRUE(central->deviceAs<SimTrainer>(trainer())->controlGranted());
}

// With a workout running, grades come from the periodic tick, so each check waits for one. ERG and
// gearing share the control point and must not both steer the trainer.
TEST_P(GearingTest, DuringARideTheTickWritesTheGradeAndErgTurnsGearingOffUntilReleased) {
    connectAndSettle(trainer());
    store->startWorkout(recording::WorkoutMode::Biking);
    indoorBikeData(30.0);
    EXPECT_TRUE(controlWrites().isEmpty()) << "during a workout the tick updates the gearing, not the packet";
    settle(0.5);
    EXPECT_EQ(controlOps(), (QStringList{"00", "11"}));
    EXPECT_EQ(gearingWrites, 1);

    central->clearJournal();
    store->toggleErgEngaged();
    EXPECT_FALSE(store->gearingActive());
    EXPECT_FALSE(pressKey(Qt::Key_Equal)) << "the key reaches the views while ERG holds";
    store->shiftGear(+1);
    EXPECT_EQ(store->gear(), 12);
    // No grade goes out for this speed, yet it is remembered: the grade after the release is for
    // 45 km/h, with no new packet in between.
    indoorBikeData(45.0);
    settle(3.0);
    EXPECT_EQ(controlOps(), (QStringList{"00", "05"})) << "no grade while ERG holds";

    central->clearJournal();
    store->toggleErgEngaged();
    EXPECT_TRUE(store->gearingActive());
    settle(0.5);
    // Op code 08 stops the ERG control and 05, seen above, sets a target power. The 00 has to come
    // before the grade here as well.
    EXPECT_EQ(controlOps(), (QStringList{"08", "00", "11"})) << "released: control requested again, then the grade";
    settle(0.1);
    EXPECT_NEAR(trainerGrade(), gradeAt(12, 45.0 / 3.6), kGradeStep);
}

// Gearing belongs to cycling: a running workout switches it off even with the trainer connected
// and sending speeds.
TEST_P(GearingTest, DuringARunTheGearKeysPassAndNothingIsWritten) {
    connectAndSettle(trainer());
    store->startWorkout(recording::WorkoutMode::Running);
    EXPECT_FALSE(store->gearingActive());
    EXPECT_FALSE(pressKey(Qt::Key_Minus));
    indoorBikeData(30.0);
    settle(3.0);
    EXPECT_EQ(store->gear(), 12);
    EXPECT_TRUE(controlWrites().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Trainers, GearingTest, testing::Bool(), StoreTest::trainerKind);
