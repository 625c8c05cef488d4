// Plan following: starting and leaving a plan, the plan readout refreshed on every workout tick, the step chime,
// the ramp-test watch and the plan's ERG decision.
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"
#include "Workout/ErgControl.hpp"
#include "plan/ramp_test_watch.hpp"
#include "plan/workout_plan.hpp"
#include "recording/workout_recording.hpp"

// Ties a workout plan to the running workout. Starting a plan either joins the active workout, if
// the sport matches, or starts a new one, then anchors the plan at the current engine time and
// distance. From then on updatePlan turns those two figures into a cursor, copies it into the
// snapshot, and uses it for the chime, the ramp-test watch and the trainer's ERG action. Leaving a
// plan undoes this but lets the workout run on. During a mock swim no plan fits, while outside a
// workout any plan does.
bool SensorStore::fits(const plan::WorkoutPlan& plan) const {
    if (!snapshot_.workoutActive) return true;
    if (!snapshot_.workoutMode) return false;
    return (*snapshot_.workoutMode == recording::WorkoutMode::Biking && plan.sport() == plan::PlanSport::Bike) ||
           (*snapshot_.workoutMode == recording::WorkoutMode::Running && plan.sport() == plan::PlanSport::Run);
}

// Joining an active workout keeps its clock, distance and recording; only the old plan is dropped.
// Otherwise the overload taking a mode runs first, and since it clears the plan, the readout and
// followedPlan, those must be set after it, not before.
void SensorStore::startWorkout(const std::shared_ptr<plan::WorkoutPlan>& plan) {
    if (!plan) return;
    if (snapshot_.workoutActive) {
        if (!fits(*plan)) return;
        endPlan();
    } else {
        startWorkout(plan->sport() == plan::PlanSport::Bike ? recording::WorkoutMode::Biking : recording::WorkoutMode::Running);
    }
    setPlan(plan);
    // The plan starts from the present point of the workout.
    plan->begin(snapshot_.workoutEngineElapsed, snapshot_.distanceMeters);
    // Stays set when the rider leaves the plan mid-workout, so stopWorkout still reports the
    // workout as one that followed a plan.
    session_.followedPlan = true;
    const std::optional<plan::FtpTest> test = plan->ftp_test();
    if (test && session_.recording) session_.recording->set_ftp_test(test);
    session_.rampWatch = test == plan::FtpTest::Ramp ? plan::RampTestWatch::create() : nullptr;
    // With no step remembered, the first updatePlan stores its key silently, so starting a plan
    // does not chime.
    session_.chimedStep.reset();
    // updatePlan does not refresh the step list, so it is set here once, after any
    // clearPlanReadout.
    setSnapshotField(&SensorSnapshot::planSteps, plan->steps());
    session_.ergManualOverride.reset();
    planErg_->reset_offset();
    setErgOffset(0);
    appInfo("workout", QStringLiteral("Following plan \"%1\"").arg(cleanOutsideText(QString::fromStdString(plan->name()))));
    if (plan->uses_erg()) requestErgControl();  // the first target follows at the next tick
}

// Does nothing without a plan. The name is logged before setPlan drops the pointer it is read
// from.
void SensorStore::endPlan() {
    if (!session_.plan) return;
    releaseErg(QStringLiteral("Free ride — ERG released"));
    appInfo("workout",
            QStringLiteral("Left plan \"%1\"").arg(cleanOutsideText(QString::fromStdString(session_.plan->name()))));
    setPlan(nullptr);
    session_.rampWatch.reset();
    session_.chimedStep.reset();
    session_.ergManualOverride.reset();
    planErg_->reset_offset();
    setErgOffset(0);
    clearPlanReadout();
}

void SensorStore::setPlan(std::shared_ptr<plan::WorkoutPlan> plan) {
    // Compares pointers, not contents: setting the same plan object again emits no signal.
    if (plan == session_.plan) return;
    session_.plan = std::move(plan);
    emit planChanged();
}

void SensorStore::updatePlan(double at) {
    // This copy keeps the plan alive to the end of the method, even if session_.plan is replaced
    // meanwhile.
    const std::shared_ptr<plan::WorkoutPlan> followed = session_.plan;
    if (!followed) return;
    // Engine time stands still while the athlete rests, so a rest does not use up the plan's time.
    const plan::PlanCursor cursor = followed->cursor(snapshot_.workoutEngineElapsed, snapshot_.distanceMeters);
    setSnapshotField(&SensorSnapshot::planActive, true);
    setSnapshotField(&SensorSnapshot::planName, QString::fromStdString(followed->name()));
    setSnapshotField(&SensorSnapshot::planStepName, QString::fromStdString(cursor.step.name.value_or(std::string())));
    setSnapshotField(&SensorSnapshot::planStepIndex, static_cast<qint64>(cursor.step_index));
    setSnapshotField(&SensorSnapshot::planStepCount, static_cast<qint64>(cursor.step_count));
    setSnapshotField(&SensorSnapshot::planTarget, cursor.target);
    setSnapshotField(&SensorSnapshot::planNextTarget, cursor.next_target);
    setSnapshotField(&SensorSnapshot::planRemaining, cursor.remaining_in_step);
    setSnapshotField(&SensorSnapshot::planRemainingMeters, cursor.remaining_meters);
    setSnapshotField(&SensorSnapshot::planStepFraction, cursor.fraction_through_step);
    setSnapshotField(&SensorSnapshot::planFinished, cursor.finished);
    setSnapshotField(&SensorSnapshot::planHideClock, followed->hide_clock());
    setSnapshotField(&SensorSnapshot::planRemainingOverall, cursor.remaining_in_plan);
    setSnapshotField(&SensorSnapshot::planOverallFraction, cursor.fraction_through_plan);

    // The end of the plan is a change of key of its own: no step index equals the step count.
    const std::int64_t key = cursor.finished ? cursor.step_count : cursor.step_index;
    // In a plan of five steps the keys run from 0 to 4, then 5 at the finish, so the finish chimes
    // too. The key is stored even with the sound off, so switching it on later does not chime for
    // a step already entered.
    if (session_.chimedStep && *session_.chimedStep != key && stepSound_ && services_.chime) services_.chime();
    session_.chimedStep = key;

    if (session_.rampWatch) {
        // A meter that dropped out, or went quiet, is not the rider giving up.
        const std::optional<double> power =
            snapshot_.hasPower && lastPower_ ? std::optional<double>(snapshot_.powerWatts) : std::nullopt;
        // The watch is asked before the recording is tested, so it sees each tick even when
        // nothing is being recorded.
        if (session_.rampWatch->update(at, cursor, power) && session_.recording) {
            if (const std::optional<recording::FtpEstimate> estimate = session_.recording->ftp_estimate()) {
                appInfo("workout", QStringLiteral("Ramp test over: %1 W FTP").arg(estimate->ftp_watts));
                setSnapshotField(&SensorSnapshot::ftpResult, estimate);
                setFtpPrompt(estimate);
            }
        }
    }
    // Without a trainer to hold, the driver is not asked: it holds nothing, so the target is written again as
    // soon as the trainer is back.
    if (!erg_->available()) return;
    apply(planErg_->action(cursor, followed->sport(), snapshot_.engineRunning, session_.ergManualOverride, at));
}

// Makes the same ERG decision as the end of updatePlan without waiting for the next tick, and
// leaves the readout, the chime and the ramp-test watch alone.
void SensorStore::applyPlanErgNow() {
    const std::shared_ptr<plan::WorkoutPlan> followed = session_.plan;
    if (!followed || !erg_->available()) return;
    const plan::PlanCursor cursor = followed->cursor(snapshot_.workoutEngineElapsed, snapshot_.distanceMeters);
    apply(planErg_->action(cursor, followed->sport(), snapshot_.engineRunning, session_.ergManualOverride, now()));
}

void SensorStore::clearPlanReadout() {
    setSnapshotField(&SensorSnapshot::planActive, false);
    setSnapshotField(&SensorSnapshot::planName, QString());
    setSnapshotField(&SensorSnapshot::planStepName, QString());
    setSnapshotField(&SensorSnapshot::planStepIndex, qint64{0});
    setSnapshotField(&SensorSnapshot::planStepCount, qint64{0});
    setSnapshotField(&SensorSnapshot::planTarget, 0.0);
    setSnapshotField(&SensorSnapshot::planNextTarget, std::optional<double>());
    setSnapshotField(&SensorSnapshot::planRemaining, 0.0);
    setSnapshotField(&SensorSnapshot::planRemainingMeters, std::optional<double>());
    setSnapshotField(&SensorSnapshot::planStepFraction, 0.0);
    setSnapshotField(&SensorSnapshot::planFinished, false);
    setSnapshotField(&SensorSnapshot::planHideClock, false);
    setSnapshotField(&SensorSnapshot::planRemainingOverall, 0.0);
    setSnapshotField(&SensorSnapshot::planOverallFraction, 0.0);
    setSnapshotField(&SensorSnapshot::planSteps, std::vector<plan::PlanStep>());
}
