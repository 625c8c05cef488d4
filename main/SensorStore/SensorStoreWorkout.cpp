// The workout session: its start, the 0.5 s tick with the engine test and one recorded sample a second, its
// stop into the pending push, and the plan it follows.
#include <QUuid>
#include <cmath>

#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/PendingPush.hpp"
#include "decode/control_point.hpp"
#include "distance/distance_tracker.hpp"
#include "equipment/equipment_log.hpp"
#include "landscape/landscape_travel.hpp"
#include "links/link_supervisor.hpp"
#include "plan/ramp_test_watch.hpp"
#include "plan/workout_plan.hpp"
#include "recording/clock_text.hpp"
#include "recording/workout_recording.hpp"
#include "util/rounding.hpp"

namespace {

constexpr double kTickSeconds = 0.5;
constexpr double kSampleSeconds = 1.0;
constexpr double kTelemetryFreshSeconds = 3.0;

QString modeWord(recording::WorkoutMode mode) {
    switch (mode) {
    case recording::WorkoutMode::Running: return QStringLiteral("run");
    case recording::WorkoutMode::Biking: return QStringLiteral("ride");
    case recording::WorkoutMode::MockSwim: return QStringLiteral("mock swim");
    }
    return {};
}

QString clockText(double seconds) {
    return QString::fromStdString(recording::format_clock(static_cast<std::int64_t>(std::trunc(seconds))));
}

}  // namespace

void SensorStore::startWorkout(recording::WorkoutMode mode) {
    releaseErg(QStringLiteral("ERG off"));
    if (mode != recording::WorkoutMode::Biking && simGrade_) {
        // The trainer is left flat for a run or a mock swim.
        if (controlPoint_) send(ErgControl::commandBytes(decode::encode_set_simulation(0.0)));
        simGrade_.reset();
    }
    setSnapshotField(&SensorSnapshot::workoutMode, std::optional<recording::WorkoutMode>(mode));
    setSnapshotField(&SensorSnapshot::workoutActive, true);
    if (services_.keepAwake) services_.keepAwake(true);
    setSnapshotField(&SensorSnapshot::workoutElapsed, 0.0);
    setSnapshotField(&SensorSnapshot::workoutEngineElapsed, 0.0);
    setSnapshotField(&SensorSnapshot::engineRunning, false);
    distance_->start_workout();
    setSnapshotField(&SensorSnapshot::distanceMeters, 0.0);
    landscape_->reset();
    setSnapshotField(&SensorSnapshot::workoutLandscapeMeters, 0.0);
    setPlan(nullptr);
    session_.followedPlan = false;
    session_.rampWatch.reset();
    clearPlanReadout();

    const double at = now();
    const QDateTime wall = clock_.wallNow();
    session_.startedAt = at;
    setSnapshotField(&SensorSnapshot::workoutStartedAt, std::optional<QDateTime>(wall));
    session_.lastTick = at;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    session_.recording = recording::WorkoutRecording::create(mode, static_cast<double>(wall.toMSecsSinceEpoch()) / 1000.0,
                                                             wall.offsetFromUtc(), id.toStdString());
    session_.lastSample.reset();
    equipment_->start_workout(id.toStdString(), mode, at);
    if (services_.workoutStarted) services_.workoutStarted();
    appInfo("workout", QStringLiteral("Started %1 (%2)").arg(modeWord(mode), id));
    pending_->clearForStart();
    session_.timer = scheduler_.every(kTickSeconds, [this] { post([this] { tickWorkout(); }); });
}

void SensorStore::startWorkoutNamed(const QString& mode) {
    if (mode == QLatin1String("Running")) startWorkout(recording::WorkoutMode::Running);
    else if (mode == QLatin1String("Biking")) startWorkout(recording::WorkoutMode::Biking);
    else if (mode == QLatin1String("MockSwim")) startWorkout(recording::WorkoutMode::MockSwim);
}

void SensorStore::tickWorkout() {
    if (!snapshot_.workoutActive || !session_.startedAt) return;
    const double at = now();
    setSnapshotField(&SensorSnapshot::workoutElapsed, at - *session_.startedAt);
    const bool running = engineIsRunning(at);
    setSnapshotField(&SensorSnapshot::engineRunning, running);
    // The whole interval since the previous tick counts when the engine runs at this tick.
    if (running && session_.lastTick) {
        setSnapshotField(&SensorSnapshot::workoutEngineElapsed, snapshot_.workoutEngineElapsed + (at - *session_.lastTick));
    }
    session_.lastTick = at;
    giveUpOnExpiredLinks();
    updateLandscapeTravel(at);
    updatePlan(at);
    updateGearing(false);
    // A late tick delays the next sample rather than adding one.
    if (session_.lastSample && at - *session_.lastSample < kSampleSeconds) return;
    if (session_.recording) {
        recording::SampleInput input;
        input.elapsed_seconds = snapshot_.workoutElapsed;
        input.engine_seconds = snapshot_.workoutEngineElapsed;
        input.distance_meters = snapshot_.distanceMeters;
        if (snapshot_.hasPace) input.speed_mps = snapshot_.speedMps;
        if (snapshot_.hasPower) input.power_watts = snapshot_.powerWatts;
        if (snapshot_.hasHeartRate) input.heart_rate_bpm = snapshot_.heartRateBPM;
        if (snapshot_.hasCadence) input.cadence_rpm = snapshot_.cadenceRPM;
        if (snapshot_.hasIncline) input.incline_percent = snapshot_.inclinePercent;
        input.engine_running = snapshot_.engineRunning;
        session_.recording->append(input);
    }
    session_.lastSample = at;
}

// The athlete is working: fresh telemetry of any kind, and the mode's own signal moves.
bool SensorStore::engineIsRunning(double at) const {
    if (!snapshot_.workoutMode || !lastTelemetry_ || at - *lastTelemetry_ > kTelemetryFreshSeconds) return false;
    switch (*snapshot_.workoutMode) {
    case recording::WorkoutMode::Running: return snapshot_.hasPace && snapshot_.speedMps > 0;
    case recording::WorkoutMode::Biking: return snapshot_.hasPower && snapshot_.powerWatts > 0;
    case recording::WorkoutMode::MockSwim: return snapshot_.hasHeartRate && snapshot_.heartRateBPM > 0;
    }
    return false;
}

void SensorStore::updateLandscapeTravel(double at) {
    const std::optional<recording::WorkoutMode> mode = snapshot_.workoutMode;
    const bool run = mode == recording::WorkoutMode::Running;
    landscape::TravelInput input;
    input.now = at;
    if (run) input.distance_meters = snapshot_.distanceMeters;
    if (run && snapshot_.hasPace) input.speed_mps = snapshot_.speedMps;
    if (mode == recording::WorkoutMode::Biking && snapshot_.engineRunning) input.power_watts = snapshot_.powerWatts;
    setSnapshotField(&SensorSnapshot::workoutLandscapeMeters, landscape_->update(input).meters);
}

void SensorStore::stopWorkout() {
    const bool followed = session_.followedPlan;
    const bool chime = followed && stepSound_;
    const std::optional<recording::WorkoutMode> mode = snapshot_.workoutMode;
    const double seconds = snapshot_.workoutElapsed;

    setSnapshotField(&SensorSnapshot::workoutActive, false);
    if (services_.keepAwake) services_.keepAwake(false);
    setSnapshotField(&SensorSnapshot::engineRunning, false);
    releaseErg(QStringLiteral("Workout stopped — ERG released"));
    simGrade_.reset();
    setPlan(nullptr);
    session_.rampWatch.reset();
    setFtpPrompt(std::nullopt);
    session_.ergManualOverride.reset();
    planErg_->reset_offset();
    setErgOffset(0);
    clearPlanReadout();
    distance_->end_workout();
    equipment_->end_workout(now());
    if (session_.startedAt) {
        appInfo("workout", QStringLiteral("Stopped: %1 elapsed, %2 working")
                               .arg(clockText(snapshot_.workoutElapsed), clockText(snapshot_.workoutEngineElapsed)));
    }
    session_.startedAt.reset();
    setSnapshotField(&SensorSnapshot::workoutStartedAt, std::optional<QDateTime>());
    session_.lastTick.reset();
    session_.timer.cancel();
    links_->workout_stopped();

    const std::shared_ptr<recording::WorkoutRecording> recording = std::exchange(session_.recording, nullptr);
    session_.lastSample.reset();
    if (!recording || recording->is_empty() || recording->payload().elapsed_time < 1) return;
    if (const std::optional<recording::FtpEstimate> estimate = recording->ftp_estimate()) {
        appInfo("workout", QStringLiteral("FTP test: %1 W from %2 W over %3 s")
                               .arg(estimate->ftp_watts)
                               .arg(rounding::to_int<qint64>(estimate->best_watts))
                               .arg(estimate->window_seconds));
        setSnapshotField(&SensorSnapshot::ftpResult, estimate);
    }
    pending_->setReady(recording);
    if (mode && services_.workoutEnded) services_.workoutEnded(*mode, followed, chime, seconds);
}

// Plans.

bool SensorStore::fits(const plan::WorkoutPlan& plan) const {
    if (!snapshot_.workoutActive) return true;
    if (!snapshot_.workoutMode) return false;
    return (*snapshot_.workoutMode == recording::WorkoutMode::Biking && plan.sport() == plan::PlanSport::Bike) ||
           (*snapshot_.workoutMode == recording::WorkoutMode::Running && plan.sport() == plan::PlanSport::Run);
}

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
    session_.followedPlan = true;
    const std::optional<plan::FtpTest> test = plan->ftp_test();
    if (test && session_.recording) session_.recording->set_ftp_test(test);
    session_.rampWatch = test == plan::FtpTest::Ramp ? plan::RampTestWatch::create() : nullptr;
    session_.chimedStep.reset();
    setSnapshotField(&SensorSnapshot::planSteps, plan->steps());
    session_.ergManualOverride.reset();
    planErg_->reset_offset();
    setErgOffset(0);
    appInfo("workout", QStringLiteral("Following plan \"%1\"").arg(QString::fromStdString(plan->name())));
    if (plan->uses_erg()) requestErgControl();  // the first target follows at the next tick
}

void SensorStore::endPlan() {
    if (!session_.plan) return;
    releaseErg(QStringLiteral("Free ride — ERG released"));
    appInfo("workout", QStringLiteral("Left plan \"%1\"").arg(QString::fromStdString(session_.plan->name())));
    setPlan(nullptr);
    session_.rampWatch.reset();
    session_.chimedStep.reset();
    session_.ergManualOverride.reset();
    planErg_->reset_offset();
    setErgOffset(0);
    clearPlanReadout();
}

void SensorStore::setPlan(std::shared_ptr<plan::WorkoutPlan> plan) {
    if (plan == session_.plan) return;
    session_.plan = std::move(plan);
    emit planChanged();
}

void SensorStore::updatePlan(double at) {
    const std::shared_ptr<plan::WorkoutPlan> followed = session_.plan;
    if (!followed) return;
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
    if (session_.chimedStep && *session_.chimedStep != key && stepSound_ && services_.chime) services_.chime();
    session_.chimedStep = key;

    if (session_.rampWatch) {
        const std::optional<double> power = snapshot_.hasPower ? std::optional<double>(snapshot_.powerWatts) : std::nullopt;
        if (session_.rampWatch->update(at, cursor, power) && session_.recording) {
            if (const std::optional<recording::FtpEstimate> estimate = session_.recording->ftp_estimate()) {
                appInfo("workout", QStringLiteral("Ramp test over: %1 W FTP").arg(estimate->ftp_watts));
                setSnapshotField(&SensorSnapshot::ftpResult, estimate);
                setFtpPrompt(estimate);
            }
        }
    }
    apply(planErg_->action(cursor, followed->sport(), snapshot_.engineRunning, session_.ergManualOverride, at));
}

void SensorStore::applyPlanErgNow() {
    const std::shared_ptr<plan::WorkoutPlan> followed = session_.plan;
    if (!followed) return;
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

// The pending push.

std::shared_ptr<recording::WorkoutRecording> SensorStore::pendingPush() const { return pending_->pending(); }

std::optional<QString> SensorStore::pendingWorkoutId() const {
    if (!pending_->pending()) return std::nullopt;
    return QString::fromStdString(pending_->pending()->workout_id());
}

void SensorStore::pushPendingWorkout() { pending_->push(); }

void SensorStore::discardPendingPush() { pending_->discard(); }
