/*
 * Checks how a sensor snapshot and the input records turn into the content of each panel. A test
 * fills a SensorSnapshot, passes it with the ERG, units, sound and peek records to panelContent,
 * and compares the text and controls it gets back; an empty optional means that the panel is not
 * shown. Controls are tested by calling their callbacks and reading what these wrote to a shared
 * log. The step clock and the steps section are also called directly, without the input records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Panels/PanelContentBuilder.hpp"
#include "SensorStore/SensorSnapshot.hpp"

namespace {

using recording::WorkoutMode;
using Row = PanelSectionRow::State;

// The callbacks of the input records note what they were asked to do.
struct Calls {
    // Entries stay in call order and add up over a whole test, so a test that wants only the later
    // calls has to clear the log first.
    std::vector<QString> log;
};

// The callbacks capture this, so an Inputs must stay where it was built: in a copy or a moved
// object they would still write to the log of the first one.
struct Inputs {
    Calls calls;
    ErgReadout erg;
    DistanceUnits units;
    StepSound sound;
    ClockPeek peek;

    Inputs() {
        erg.onToggle = [this] { calls.log.push_back("toggleErg"); };
        erg.onAdjust = [this](int d) { calls.log.push_back(QStringLiteral("adjust %1").arg(d)); };
        erg.onShift = [this](int d) { calls.log.push_back(QStringLiteral("shift %1").arg(d)); };
        units.setKm = [this](bool km) { calls.log.push_back(km ? "km" : "mi"); };
        sound.toggle = [this] { calls.log.push_back("sound"); };
        peek.hold = [this](bool held) { calls.log.push_back(held ? "hold" : "release"); };
    }

    // Reads the records as they are at the moment of the call. The callbacks only log and change
    // no record, so a test sets a field such as units.km itself and builds again.
    std::optional<PanelContent> build(PanelID id, const SensorSnapshot& s) {
        return panelContent(id, s, erg, units, sound, peek);
    }
};

// A missing name and an empty one are different cases: in the steps section the first is shown by
// its number, as "Step 2", the second stays blank.
plan::PlanStep step(std::optional<std::string> name, double duration, double start, double end) {
    plan::PlanStep p;
    p.name = std::move(name);
    p.duration = duration;
    p.start_value = start;
    p.end_value = end;
    return p;
}

// The targets are 0, but the open flag decides the text: such a step reads "by feel" and not "0
// W".
plan::PlanStep openStep() {
    plan::PlanStep p = step("Spin", 300, 0, 0);
    p.open = true;
    return p;
}

// A ride on the second of three steps. planStepIndex counts from 0 and the panels show it from 1,
// hence "2/3". The step and overall fractions differ (0.25 and 0.4), so a test can tell which of
// them a panel used. The tests change single fields of this snapshot to reach their special cases.
SensorSnapshot bikePlan() {
    SensorSnapshot s;
    s.workoutActive = true;
    s.workoutMode = WorkoutMode::Biking;
    s.workoutElapsed = 125;
    s.workoutEngineElapsed = 120;
    s.engineRunning = true;
    s.planActive = true;
    s.planName = "Sweet spot";
    s.planSteps = {step("Warmup", 600, 120, 180), step(std::nullopt, 1200, 200, 200), step("", 300, 100, 100)};
    s.planStepIndex = 1;
    s.planStepCount = 3;
    s.planStepName = "";
    s.planTarget = 200;
    s.planNextTarget = 100;
    s.planRemaining = 754.6;
    s.planStepFraction = 0.25;
    s.planRemainingOverall = 1054;
    s.planOverallFraction = 0.4;
    return s;
}

// The result has the order of allPanelIDs(), so the expected lists below must name the panels in
// that order too.
std::vector<PanelID> visible(Inputs& in, const SensorSnapshot& s) {
    std::vector<PanelID> ids;
    for (PanelID id : allPanelIDs()) {
        if (in.build(id, s)) ids.push_back(id);
    }
    return ids;
}

TEST(PanelContentBuilderTest, WhichKindsAreShown) {
    Inputs in;
    SensorSnapshot idle;
    EXPECT_TRUE(visible(in, idle).empty());

    // Virtual gearing is enough to show the ERG panel without a workout.
    in.erg.available = true;
    in.erg.gear = 12;
    EXPECT_EQ(visible(in, idle), std::vector<PanelID>{PanelID::erg});
    idle.ftpResult = recording::FtpEstimate{plan::FtpTest::Ramp, 240, 320, 60, 0.75};
    EXPECT_EQ(visible(in, idle), (std::vector<PanelID>{PanelID::erg, PanelID::ftp}));

    // The ERG record still offers a trainer and gear 12, yet a run leaves that panel out. Mileage
    // is shown although this test never sets hasDistance.
    SensorSnapshot run;
    run.workoutActive = true;
    run.workoutMode = WorkoutMode::Running;
    run.hasPace = true;
    run.speedMps = 3;
    EXPECT_EQ(visible(in, run), (std::vector<PanelID>{PanelID::pace, PanelID::mileage, PanelID::workout, PanelID::engine}));

    SensorSnapshot ride;
    ride.workoutActive = true;
    ride.workoutMode = WorkoutMode::Biking;
    ride.hasPower = ride.hasCadence = ride.hasHeartRate = ride.hasIncline = true;
    ride.planActive = true;  // a plan without a workout mode check: mode present, so the plan shows
    const auto ids = visible(in, ride);
    EXPECT_EQ(ids, (std::vector<PanelID>{PanelID::incline, PanelID::power, PanelID::cadence, PanelID::heartRate,
                                         PanelID::workout, PanelID::engine, PanelID::plan, PanelID::erg}));

    // An unfinished plan needs an active workout, and one whose mode suits it. Each snapshot here
    // breaks one condition of bikePlan().
    SensorSnapshot loadedOutsideWorkout = bikePlan();
    loadedOutsideWorkout.workoutActive = false;
    EXPECT_FALSE(in.build(PanelID::plan, loadedOutsideWorkout));
    SensorSnapshot swim = bikePlan();
    swim.workoutMode = WorkoutMode::MockSwim;
    EXPECT_FALSE(in.build(PanelID::plan, swim));
    // Once the plan is finished the mode no longer matters, so the same swim now shows the panel.
    swim.planFinished = true;
    EXPECT_TRUE(in.build(PanelID::plan, swim));
    SensorSnapshot noMode = bikePlan();
    noMode.workoutMode.reset();
    EXPECT_FALSE(in.build(PanelID::plan, noMode));
}

TEST(PanelContentBuilderTest, SimpleReadings) {
    Inputs in;
    SensorSnapshot s;
    // No workout is active here: the flags alone bring the readings up.
    s.hasPace = s.hasIncline = s.hasPower = s.hasCadence = s.hasHeartRate = s.hasDistance = true;
    s.speedMps = 3.0;
    s.inclinePercent = 2.25;
    s.powerWatts = 999;
    // This differs from powerWatts on purpose: the panel has to show the display value, 251, and
    // not 999.
    s.powerDisplayWatts = 250.5;
    s.cadenceRPM = 89.6;
    s.heartRateBPM = 141.2;
    s.distanceMeters = 1609.344;
    struct Case {
        PanelID id;
        const char* title;
        const char* value;
        const char* unit;
        const char* detail;
    };
    // Pace is 1609.344 / 3.0 = 536.4 seconds per mile, so 08:56. The power of 250.5 rounds up to
    // 251, while the incline of 2.25 comes out as 2.2 with its one decimal.
    const Case cases[] = {
        {PanelID::pace, "Pace", "08:56", "/mi", ""},
        {PanelID::incline, "Incline", "2.2", "%", ""},
        {PanelID::power, "Power \u00B7 3s", "251", "W", ""},
        {PanelID::cadence, "Cadence", "90", "rpm", ""},
        {PanelID::heartRate, "Heart rate", "141", "bpm", ""},
        {PanelID::mileage, "Distance", "1.00", "mi", "calculated from pace"},
    };
    for (const auto& c : cases) {
        const auto content = in.build(c.id, s);
        ASSERT_TRUE(content) << c.title;
        EXPECT_EQ(content->title, QString::fromUtf8(c.title));
        EXPECT_EQ(content->value, QString::fromUtf8(c.value)) << c.title;
        EXPECT_EQ(content->unit, QString::fromUtf8(c.unit)) << c.title;
        EXPECT_EQ(content->detail, QString::fromUtf8(c.detail)) << c.title;
        // Segments are missing from this check because a distance panel has its MI and KM chips,
        // which the next test covers.
        EXPECT_FALSE(content->progress || content->clock || content->toggle || content->nudge || content->peek);
        EXPECT_TRUE(content->sections.empty());
    }
}

TEST(PanelContentBuilderTest, DistanceUnitsAndTheirChips) {
    Inputs in;
    SensorSnapshot s;
    s.hasDistance = true;
    // The source of the distance picks the detail: "from treadmill" here, "calculated from pace"
    // in the test above. 5000 m / 1609.344 gives 3.11 mi.
    s.distanceFromMachine = true;
    s.distanceMeters = 5000;
    auto miles = in.build(PanelID::mileage, s);
    EXPECT_EQ(miles->value, QStringLiteral("3.11"));
    EXPECT_EQ(miles->detail, QStringLiteral("from treadmill"));
    ASSERT_TRUE(miles->segments);
    EXPECT_EQ(miles->segments->labels, (QStringList{"MI", "KM"}));
    EXPECT_EQ(miles->segments->selected, 0);
    // Index 1 asks for kilometres. Index 0 and the index 7, which has no chip, both ask for miles,
    // so a stray index does no more than that.
    miles->segments->select(1);
    miles->segments->select(0);
    miles->segments->select(7);
    EXPECT_EQ(in.calls.log, (std::vector<QString>{"km", "mi", "mi"}));

    in.units.km = true;
    const auto km = in.build(PanelID::mileage, s);
    EXPECT_EQ(km->value, QStringLiteral("5.00"));
    EXPECT_EQ(km->unit, QStringLiteral("km"));
    EXPECT_EQ(km->segments->selected, 1);

    SensorSnapshot ride;
    ride.workoutActive = true;
    ride.workoutMode = WorkoutMode::Biking;
    EXPECT_FALSE(in.build(PanelID::mileage, ride));
}

TEST(PanelContentBuilderTest, ElapsedAndEngine) {
    Inputs in;
    SensorSnapshot s;
    s.workoutActive = true;
    s.workoutMode = WorkoutMode::Biking;
    // Clocks drop the fraction of a second: 3725.9 is 1 h, 2 min and 5 s, not 6 s. The 724 s of
    // engine time give 12:04.
    s.workoutElapsed = 3725.9;
    s.workoutEngineElapsed = 724;
    const auto free = in.build(PanelID::workout, s);
    EXPECT_EQ(free->value, QStringLiteral("1:02:05"));
    EXPECT_EQ(free->detail, QStringLiteral("12:04 working"));
    EXPECT_FALSE(free->progress || free->clock);
    EXPECT_EQ(in.build(PanelID::engine, s)->unit, QStringLiteral("hold"));

    // With a plan the detail changes from working time to plan position. The overall rest of 1054
    // s gives 17:34 and the step's rest of 754.6 s gives 12:34; the progress is the overall
    // fraction, 0.4.
    SensorSnapshot p = bikePlan();
    const auto following = in.build(PanelID::workout, p);
    EXPECT_EQ(following->detail, QStringLiteral("step 2/3 \u00B7 17:34 left overall"));
    EXPECT_EQ(following->progress, 0.4);
    ASSERT_TRUE(following->clock);
    EXPECT_EQ(following->clock->label, QStringLiteral("step left"));
    EXPECT_EQ(following->clock->value, QStringLiteral("12:34"));
    EXPECT_EQ(in.build(PanelID::engine, p)->unit, QStringLiteral("live"));

    // A finished plan sets the progress to 1.0 whatever fraction the snapshot still holds, and the
    // step clock goes away.
    p.planFinished = true;
    const auto done = in.build(PanelID::workout, p);
    EXPECT_EQ(done->detail, QStringLiteral("plan done \u00B7 2/3"));
    EXPECT_EQ(done->progress, 1.0);
    EXPECT_FALSE(done->clock);
}

TEST(PanelContentBuilderTest, HiddenClockAndPeek) {
    Inputs in;
    SensorSnapshot s = bikePlan();
    // Hiding the clock takes away whatever tells the time left: the overall rest in the detail,
    // the progress and the step clock. The step number stays.
    s.planHideClock = true;
    const auto elapsed = in.build(PanelID::workout, s);
    EXPECT_EQ(elapsed->detail, QStringLiteral("step 2/3 \u00B7 clock hidden"));
    EXPECT_FALSE(elapsed->progress || elapsed->clock);
    const auto planPanel = in.build(PanelID::plan, s);
    EXPECT_FALSE(planPanel->progress || planPanel->clock);
    ASSERT_TRUE(planPanel->peek);
    EXPECT_FALSE(planPanel->peek->held);
    // Holding only reports to the callback. The panel goes on showing held as false until the
    // input record says otherwise.
    planPanel->peek->hold(true);
    EXPECT_EQ(in.calls.log, std::vector<QString>{"hold"});

    // While the peek is held, clock and progress come back, and the peek control itself must stay
    // or it could not be released.
    in.peek.held = true;
    EXPECT_TRUE(in.build(PanelID::workout, s)->clock);
    const auto peeked = in.build(PanelID::plan, s);
    EXPECT_TRUE(peeked->clock && peeked->progress);
    EXPECT_TRUE(peeked->peek && peeked->peek->held);

    // The end of the plan lifts the hiding: progress shows 1.0 without a peek, and there is
    // nothing left to peek at.
    in.peek.held = false;
    s.planFinished = true;
    EXPECT_EQ(in.build(PanelID::workout, s)->progress, 1.0);
    EXPECT_FALSE(in.build(PanelID::plan, s)->peek);

    SensorSnapshot plain = bikePlan();
    EXPECT_FALSE(in.build(PanelID::plan, plain)->peek);
}

TEST(PanelContentBuilderTest, PlanPanelReadings) {
    Inputs in;
    SensorSnapshot s = bikePlan();
    // The step name is empty, so the title falls back to "Step". The progress is the step's own
    // 0.25, not the overall 0.4 of the workout panel.
    auto c = in.build(PanelID::plan, s);
    EXPECT_EQ(c->title, QStringLiteral("Step \u00B7 2/3"));
    EXPECT_EQ(c->value, QStringLiteral("200"));
    EXPECT_EQ(c->unit, QStringLiteral("W"));
    EXPECT_EQ(c->detail, QStringLiteral("next 100 W"));
    EXPECT_EQ(c->progress, 0.25);
    ASSERT_TRUE(c->segments);
    EXPECT_EQ(c->segments->labels, QStringList{"SOUND"});
    // The sound chip stands alone, so -1 means off and 0 means on. Choosing it toggles the sound
    // whatever the index.
    EXPECT_EQ(c->segments->selected, -1);
    c->segments->select(0);
    c->segments->select(3);
    EXPECT_EQ(in.calls.log, (std::vector<QString>{"sound", "sound"}));
    in.sound.on = true;
    EXPECT_EQ(in.build(PanelID::plan, s)->segments->selected, 0);

    s.planStepName = "Threshold";
    // Step 2 of the list follows the current index 1. Being open, it gives "by feel" although
    // planNextTarget still holds 100.
    s.planSteps[2] = openStep();
    c = in.build(PanelID::plan, s);
    EXPECT_EQ(c->title, QStringLiteral("Threshold \u00B7 2/3"));
    EXPECT_EQ(c->detail, QStringLiteral("next by feel"));

    // The open step is now the current one, so FEEL replaces the target of 200 and the unit is
    // empty. No next target means the last step.
    s.planStepIndex = 2;
    s.planNextTarget.reset();
    c = in.build(PanelID::plan, s);
    EXPECT_EQ(c->value, QStringLiteral("FEEL"));
    EXPECT_EQ(c->unit, QString());
    EXPECT_EQ(c->detail, QStringLiteral("last step"));

    SensorSnapshot run = bikePlan();
    run.workoutMode = WorkoutMode::Running;
    // For a run the targets are speeds in metres per second, shown as pace: 1609.344 / 2.68224 =
    // 600 s, so 10:00 per mile.
    run.planTarget = 3.0;
    run.planNextTarget = 2.68224;
    c = in.build(PanelID::plan, run);
    EXPECT_EQ(c->value, QStringLiteral("08:56"));
    EXPECT_EQ(c->unit, QStringLiteral("/mi"));
    EXPECT_EQ(c->detail, QStringLiteral("next 10:00 /mi"));

    // Done wins over the open step, the next target and the step index: each row counts as done,
    // even the one that was current.
    s.planFinished = true;
    c = in.build(PanelID::plan, s);
    EXPECT_EQ(c->title, QStringLiteral("Plan \u00B7 done"));
    EXPECT_EQ(c->value, QStringLiteral("DONE"));
    EXPECT_EQ(c->detail, QStringLiteral("Sweet spot"));
    EXPECT_EQ(c->progress, 1.0);
    EXPECT_FALSE(c->clock || c->peek);
    ASSERT_EQ(c->sections.size(), 1u);
    EXPECT_EQ(c->sections[0].summary, QStringLiteral("done"));
    for (const auto& row : c->sections[0].rows) EXPECT_EQ(row.state, Row::done);
}

TEST(PanelContentBuilderTest, StepClockByTimeMetresAndMiles) {
    SensorSnapshot s = bikePlan();
    s.engineRunning = false;
    EXPECT_EQ(planStepClock(s).label, QStringLiteral("step \u00B7 hold"));
    // The clock gains an hours part from 3600 s on: 4000 s is 1:06:40.
    s.planRemaining = 4000;
    EXPECT_EQ(planStepClock(s).value, QStringLiteral("1:06:40"));
    // A remaining distance takes the place of the remaining time. 400.4 m is 0.249 mi, shown as
    // 0.25, until the current step itself asks for metres.
    s.planRemainingMeters = 400.4;
    EXPECT_EQ(planStepClock(s).value, QStringLiteral("0.25 mi"));
    s.planSteps[1].in_meters = true;
    EXPECT_EQ(planStepClock(s).value, QStringLiteral("400 m"));
    s.planStepIndex = 9;  // outside the list: never in metres
    EXPECT_EQ(planStepClock(s).value, QStringLiteral("0.25 mi"));
}

TEST(PanelContentBuilderTest, StepsSectionRows) {
    SensorSnapshot s = bikePlan();
    plan::PlanStep easy = step("Easy", 285, 2.82, 2.82);
    // Half a mile. A distance takes the place of the duration of 285 s in the row.
    easy.distance_meters = 804.672;
    plan::PlanStep track = step(std::nullopt, 90, 4.4, 4.4);
    track.distance_meters = 400;
    track.in_meters = true;
    plan::PlanStep finish = openStep();
    finish.name = "Finish";
    // The end mark at 9 miles wins over both the distance of 100 m and the duration, so the row
    // reads "to 9 mi".
    finish.until_meters = 9 * 1609.344;
    finish.distance_meters = 100;
    s.planSteps.push_back(easy);
    s.planSteps.push_back(track);
    s.planSteps.push_back(finish);
    // The count is a field of its own and has to follow the three added steps.
    s.planStepCount = 6;

    const auto bike = planStepsSection(s, WorkoutMode::Biking);
    ASSERT_EQ(bike.size(), 1u);
    EXPECT_EQ(bike[0].id, QStringLiteral("steps"));
    EXPECT_EQ(bike[0].title, QStringLiteral("Steps"));
    EXPECT_EQ(bike[0].summary, QStringLiteral("2/6"));
    // Rows before the current index are done, later ones plain. Only a target that changes within
    // the step gets an arrow: 120 to 180 for the warmup, a single 200 for the next step.
    const std::vector<PanelSectionRow> expected = {
        {0, "Warmup", "10:00 \u00B7 120\u2192180 W", Row::done},
        {1, "Step 2", "20:00 \u00B7 200 W", Row::current},
        {2, "", "05:00 \u00B7 100 W", Row::plain},
        {3, "Easy", "0.5 mi \u00B7 3 W", Row::plain},
        {4, "Step 5", "400 m \u00B7 4 W", Row::plain},
        {5, "Finish", "to 9 mi \u00B7 by feel", Row::plain},
    };
    EXPECT_EQ(bike[0].rows, expected);

    // The same 2.82 that read as 3 W is now a pace: 1609.344 / 2.82 = 570.7 s, rounded to 571, so
    // 09:31. Paces round to the nearest second, unlike the clocks, which cut it off.
    const auto run = planStepsSection(s, WorkoutMode::Running);
    EXPECT_EQ(run[0].rows[3].value, QStringLiteral("0.5 mi \u00B7 09:31 /mi"));
    // Here the target of 200 gives an empty pace text while the unit stays, which leaves two
    // spaces in the row.
    EXPECT_EQ(planStepsSection(s, WorkoutMode::MockSwim)[0].rows[1].value, QStringLiteral("20:00 \u00B7  /mi"));

    // Without steps there is no section at all, not one with an empty list.
    s.planSteps.clear();
    EXPECT_TRUE(planStepsSection(s, WorkoutMode::Biking).empty());
}

TEST(PanelContentBuilderTest, ErgStates) {
    Inputs in;
    in.erg.available = true;
    in.erg.engaged = true;
    in.erg.targetWatts = 210;
    SensorSnapshot ride;
    ride.workoutActive = true;
    ride.workoutMode = WorkoutMode::Biking;

    auto c = in.build(PanelID::erg, ride);
    EXPECT_EQ(c->title, QStringLiteral("Erg"));
    EXPECT_EQ(c->value, QStringLiteral("210"));
    EXPECT_EQ(c->detail, QString());
    ASSERT_TRUE(c->toggle && c->nudge);
    EXPECT_TRUE(c->toggle->isOn);
    // With ERG engaged one nudge is 5 W; the panel passes on the difference, not the new target.
    c->nudge->decrement();
    c->nudge->increment();
    c->toggle->action();
    EXPECT_EQ(in.calls.log, (std::vector<QString>{"adjust -5", "adjust 5", "toggleErg"}));

    in.erg.manual = false;
    // An offset of 0 is left out of the text, and a positive one carries its plus sign.
    const std::pair<int, const char*> offsets[] = {{0, "plan"}, {10, "plan +10 W"}, {-5, "plan -5 W"}};
    for (const auto& [offset, detail] : offsets) {
        in.erg.offset = offset;
        EXPECT_EQ(in.build(PanelID::erg, ride)->detail, QString(detail));
        EXPECT_FALSE(in.build(PanelID::erg, ride)->detailAlert);
    }
    // A target the trainer has not taken says so in place of the plan, the offset or nothing; the rest stays.
    in.erg.notApplied = true;
    // The offset is still -5 from the loop above, so the round with manual off shows that "not
    // applied" replaces it too.
    for (const bool manual : {false, true}) {
        in.erg.manual = manual;
        c = in.build(PanelID::erg, ride);
        EXPECT_EQ(c->value, QStringLiteral("210"));
        EXPECT_EQ(c->unit, QStringLiteral("W"));
        EXPECT_EQ(c->detail, QStringLiteral("not applied"));
        EXPECT_TRUE(c->detailAlert);
        EXPECT_TRUE(c->toggle && c->toggle->isOn && c->nudge);
    }
    in.erg.notApplied = false;
    in.erg.manual = false;

    // Without gearing a switched-off ERG has nothing to nudge, but the toggle stays so that it can
    // be engaged.
    in.erg.engaged = false;
    c = in.build(PanelID::erg, ride);
    EXPECT_EQ(c->value, QStringLiteral("OFF"));
    EXPECT_FALSE(c->nudge);
    EXPECT_FALSE(c->toggle->isOn);

    // With a gear and ERG off the panel turns into the gear readout, and a nudge now shifts by one
    // gear where it adjusted by 5 W before.
    in.erg.gear = 7;
    c = in.build(PanelID::erg, ride);
    EXPECT_EQ(c->title, QStringLiteral("Erg off \u00B7 gear"));
    EXPECT_EQ(c->value, QStringLiteral("7"));
    EXPECT_EQ(c->unit, QStringLiteral("of 24"));
    EXPECT_EQ(c->detail, QStringLiteral("\u2212 / = or ride shifters"));
    ASSERT_TRUE(c->toggle);
    in.calls.log.clear();
    c->nudge->decrement();
    c->nudge->increment();
    EXPECT_EQ(in.calls.log, (std::vector<QString>{"shift -1", "shift 1"}));

    // Outside a workout the gears can be shifted but ERG cannot be switched on, so the toggle is
    // missing. Once ERG is engaged, no panel is left for the idle state.
    SensorSnapshot idle;
    c = in.build(PanelID::erg, idle);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->toggle);
    EXPECT_TRUE(c->nudge);
    in.erg.engaged = true;
    EXPECT_FALSE(in.build(PanelID::erg, idle));

    SensorSnapshot run = ride;
    run.workoutMode = WorkoutMode::Running;
    EXPECT_FALSE(in.build(PanelID::erg, run));
    ride.workoutMode.reset();
    EXPECT_FALSE(in.build(PanelID::erg, ride));
    in.erg.available = false;
    EXPECT_FALSE(in.build(PanelID::erg, idle));
}

TEST(PanelContentBuilderTest, FtpWindowsAndOddNumbers) {
    Inputs in;
    SensorSnapshot s;
    // Windows from a minute up are cut to whole minutes, so 90 s reads "1 min"; shorter ones stay
    // in seconds. A best of 252.5 W rounds up to 253. Infinity ends at the largest 64-bit integer
    // and NaN at 0, since turning either into an integer directly is undefined in C++.
    const struct {
        recording::FtpEstimate estimate;
        const char* detail;
    } cases[] = {
        {{plan::FtpTest::Ramp, 240, 320.2, 60, 0.75}, "75% of 320 W best 1 min"},
        {{plan::FtpTest::TwentyMinute, 240, 252.5, 1200, 0.95}, "95% of 253 W best 20 min"},
        {{plan::FtpTest::Ramp, 1, 1, 45, 0.5}, "50% of 1 W best 45 s"},
        {{plan::FtpTest::Ramp, 1, 1, 90, 0.5}, "50% of 1 W best 1 min"},
        {{plan::FtpTest::Ramp, 1, std::nan(""), 90, std::numeric_limits<double>::infinity()},
         "9223372036854775807% of 0 W best 1 min"},
    };
    for (const auto& c : cases) {
        s.ftpResult = c.estimate;
        const auto content = in.build(PanelID::ftp, s);
        EXPECT_EQ(content->value, QString::number(c.estimate.ftp_watts));
        EXPECT_EQ(content->detail, QString(c.detail));
    }

    // Each odd number takes another path: the next target, the elapsed clock and a row of the
    // steps section. 1e300 stops at the integer limit as infinity does.
    SensorSnapshot odd = bikePlan();
    odd.planTarget = std::nan("");
    odd.planNextTarget = 1e300;
    odd.workoutElapsed = -std::numeric_limits<double>::infinity();
    odd.planSteps[0].start_value = std::numeric_limits<double>::infinity();
    EXPECT_EQ(in.build(PanelID::plan, odd)->detail, QStringLiteral("next 9223372036854775807 W"));
    EXPECT_TRUE(in.build(PanelID::workout, odd));

    SensorSnapshot lastIndex = bikePlan();
    // Adding 1 to this index would overflow a signed 64-bit integer; the title still has to show
    // the true next number. The index also lies far outside the list of steps.
    lastIndex.planStepIndex = std::numeric_limits<qint64>::max();
    EXPECT_EQ(in.build(PanelID::plan, lastIndex)->title, QStringLiteral("Step \u00B7 9223372036854775808/3"));
}

}  // namespace
