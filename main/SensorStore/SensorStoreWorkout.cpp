// The workout session: its start, the 0.5 s tick with the engine test and one recorded sample a second, and its
// stop into the pending push.
#include <QUuid>
#include <cmath>

#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/PendingPush.hpp"
#include "Workout/WorkoutJournal.hpp"
#include "decode/control_point.hpp"
#include "distance/distance_tracker.hpp"
#include "equipment/equipment_log.hpp"
#include "landscape/landscape_travel.hpp"
#include "links/link_supervisor.hpp"
#include "recording/clock_text.hpp"
#include "recording/workout_recording.hpp"
#include "util/rounding.hpp"

namespace {

// Runs a workout from start to stop. Starting resets the snapshot and session, creates the
// recording and sets two timers, one for the tick and one for the journal. Each tick updates the
// clocks first, then links, landscape, plan and gearing, and last appends a sample when a new
// second has begun. Stopping ends the session and either drops the recording or makes it the
// pending push. The journal keeps a copy on disk along the way, from which restoreFromJournal can
// bring back a workout at launch.
constexpr double kTickSeconds = 0.5;
// A crash or a power cut loses at most this much of a running workout.
constexpr double kJournalSeconds = 5.0;
// Past this age, the last message of any sensor no longer proves effort, and the engine clock
// halts.
constexpr double kTelemetryFreshSeconds = 3.0;

QString modeWord(recording::WorkoutMode mode) {
    switch (mode) {
    case recording::WorkoutMode::Running: return QStringLiteral("run");
    case recording::WorkoutMode::Biking: return QStringLiteral("ride");
    case recording::WorkoutMode::MockSwim: return QStringLiteral("mock swim");
    }
    return {};
}

// Cuts off fractions, so 59.9 s is shown as 59 s and not as a minute.
QString clockText(double seconds) {
    return QString::fromStdString(recording::format_clock(rounding::to_int<std::int64_t>(std::trunc(seconds))));
}

}  // namespace

// Also called by the overload taking a plan, which attaches its plan afterwards. The order matters
// at the end: the snapshot and session are reset before the timers start, so the first tick finds
// a consistent state.
void SensorStore::startWorkout(recording::WorkoutMode mode) {
    releaseErg(QStringLiteral("ERG off"));
    if (mode != recording::WorkoutMode::Biking && simGrade_) {
        // The trainer is left flat for a run or a mock swim.
        if (controlPoint_) erg_->setGrade(0.0, false, false);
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

    // Intervals are measured with now(), while the wall clock supplies the start date and the UTC
    // offset for the recording.
    const double at = now();
    const QDateTime wall = clock_.wallNow();
    session_.startedAt = at;
    setSnapshotField(&SensorSnapshot::workoutStartedAt, std::optional<QDateTime>(wall));
    // Counting from the start makes the first tick add only the time since then to the engine
    // clock.
    session_.lastTick = at;
    // The recording and the equipment log share this id, which links the two.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // A workout still running is replaced: its recording is not kept.
    if (services_.journal) services_.journal->remove(session_.recording);
    session_.recording = recording::WorkoutRecording::create(mode, static_cast<double>(wall.toMSecsSinceEpoch()) / 1000.0,
                                                             wall.offsetFromUtc(), id.toStdString());
    session_.lastSampleSecond.reset();
    equipment_->start_workout(id.toStdString(), mode, at);
    if (services_.workoutStarted) services_.workoutStarted();
    appInfo("workout", QStringLiteral("Started %1 (%2)").arg(modeWord(mode), id));
    pending_->clearForStart();
    session_.timer = scheduler_.every(kTickSeconds, [this] { post([this] { tickWorkout(); }); });
    // Written at once, since the timer's first write comes only after a full interval.
    writeJournal();
    session_.journalTimer = scheduler_.every(kJournalSeconds, [this] { post([this] { writeJournal(); }); });
}

void SensorStore::writeJournal() {
    if (services_.journal) services_.journal->write(session_.recording);
}

// The names are matched exactly, case included, and an unknown one starts nothing.
void SensorStore::startWorkoutNamed(const QString& mode) {
    if (mode == QLatin1String("Running")) startWorkout(recording::WorkoutMode::Running);
    else if (mode == QLatin1String("Biking")) startWorkout(recording::WorkoutMode::Biking);
    else if (mode == QLatin1String("MockSwim")) startWorkout(recording::WorkoutMode::MockSwim);
}

void SensorStore::tickWorkout() {
    // A tick already posted can still arrive after stopWorkout, and ends here.
    if (!snapshot_.workoutActive || !session_.startedAt) return;
    const double at = now();
    // Taken afresh from the start time on each tick, so late ticks do not add up to a drift.
    setSnapshotField(&SensorSnapshot::workoutElapsed, at - *session_.startedAt);
    const bool running = engineIsRunning(at);
    setSnapshotField(&SensorSnapshot::engineRunning, running);
    // The whole interval since the previous tick counts when the engine runs at this tick.
    if (running && session_.lastTick) {
        setSnapshotField(&SensorSnapshot::workoutEngineElapsed, snapshot_.workoutEngineElapsed + (at - *session_.lastTick));
    }
    // Moves on even while the engine is idle; otherwise the first working tick after a rest would
    // count the whole rest as work.
    session_.lastTick = at;
    giveUpOnExpiredLinks();
    updateLandscapeTravel(at);
    // Comes after the engine clock is advanced, because the plan's cursor is computed from it.
    updatePlan(at);
    updateGearing(false);
    // A tick records when its second, rounded as the recording rounds it, is past the last recorded one: a late
    // tick never repeats a second, and a second is skipped only when no tick fell in it.
    const std::int64_t second = rounding::to_int<std::int64_t>(snapshot_.workoutElapsed);
    // Ticks at 1.1, 1.6 and 2.1 s round to 1, 2 and 2, so the third one records nothing.
    if (session_.lastSampleSecond && second <= *session_.lastSampleSecond) return;
    if (session_.recording) {
        recording::SampleInput input;
        input.elapsed_seconds = snapshot_.workoutElapsed;
        input.engine_seconds = snapshot_.workoutEngineElapsed;
        input.distance_meters = snapshot_.distanceMeters;
        // A quantity not yet received in any message is left out of the sample, whereas one that
        // has gone quiet is recorded as 0.
        if (snapshot_.hasPace) input.speed_mps = snapshot_.speedMps;
        if (snapshot_.hasPower) input.power_watts = snapshot_.powerWatts;
        if (snapshot_.hasHeartRate) input.heart_rate_bpm = snapshot_.heartRateBPM;
        if (snapshot_.hasCadence) input.cadence_rpm = snapshot_.cadenceRPM;
        if (snapshot_.hasIncline) input.incline_percent = snapshot_.inclinePercent;
        input.engine_running = snapshot_.engineRunning;
        session_.recording->append(input);
    }
    session_.lastSampleSecond = second;
}

// The athlete is working: fresh telemetry of any kind, and the mode's own signal moves.
bool SensorStore::engineIsRunning(double at) const {
    // Any sensor keeps the telemetry fresh, but the signal tested below depends on the mode: a
    // rider with a beating heart and zero watts is not working.
    if (!snapshot_.workoutMode || !lastTelemetry_ || at - *lastTelemetry_ > kTelemetryFreshSeconds) return false;
    switch (*snapshot_.workoutMode) {
    case recording::WorkoutMode::Running: return snapshot_.hasPace && snapshot_.speedMps > 0;
    case recording::WorkoutMode::Biking: return snapshot_.hasPower && snapshot_.powerWatts > 0;
    case recording::WorkoutMode::MockSwim: return snapshot_.hasHeartRate && snapshot_.heartRateBPM > 0;
    }
    return false;
}

// A run moves the landscape by distance and speed, a ride by power and only while the engine runs.
// A mock swim passes neither, just the time.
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
    // These are read before the teardown, so that workoutEnded at the bottom reports the workout
    // as it stood.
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
    // Guards the log line, so a stop without a running workout does not report one.
    if (session_.startedAt) {
        appInfo("workout", QStringLiteral("Stopped: %1 elapsed, %2 working")
                               .arg(clockText(snapshot_.workoutElapsed), clockText(snapshot_.workoutEngineElapsed)));
    }
    session_.startedAt.reset();
    setSnapshotField(&SensorSnapshot::workoutStartedAt, std::optional<QDateTime>());
    session_.lastTick.reset();
    session_.timer.cancel();
    session_.journalTimer.cancel();
    links_->workout_stopped();

    // Takes the recording out of the session, so later ticks or journal writes cannot reach it
    // while it is being handed on.
    const std::shared_ptr<recording::WorkoutRecording> recording = std::exchange(session_.recording, nullptr);
    session_.lastSampleSecond.reset();
    // An empty recording or one shorter than a second is not worth keeping: its journal entry
    // goes, and neither the pending push nor workoutEnded hears of it.
    if (!recording || recording->is_empty() || recording->payload().elapsed_time < 1) {
        if (services_.journal) services_.journal->remove(recording);
        return;
    }
    // Brings the copy on disk up to the last sample, as the timer may have written it seconds ago,
    // and lets the workout outlive a process that ends before the push.
    if (services_.journal) services_.journal->write(recording);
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

// The pending push.

std::shared_ptr<recording::WorkoutRecording> SensorStore::pendingPush() const { return pending_->pending(); }

// Gives no id when nothing is waiting to be pushed.
std::optional<QString> SensorStore::pendingWorkoutId() const {
    if (!pending_->pending()) return std::nullopt;
    return QString::fromStdString(pending_->pending()->workout_id());
}

void SensorStore::pushPendingWorkout() { pending_->push(); }

void SensorStore::discardPendingPush() { pending_->discard(); }

void SensorStore::discardWorkout() {
    // The tick goes on until the quit's teardown ends it, recording nothing.
    if (services_.journal) services_.journal->remove(session_.recording);
    // Without a recording the tick skips its sample but still updates the readout. The journal
    // timer stops with it, as there is nothing left to save.
    session_.recording.reset();
    session_.journalTimer.cancel();
    pending_->discard();
}

// At launch, a workout left on disk by a process that ended without asking is the pending push again.
void SensorStore::restoreFromJournal() {
    if (!services_.journal) return;
    const std::shared_ptr<recording::WorkoutRecording> restored = services_.journal->restore();
    if (!restored) return;
    appInfo("workout", QStringLiteral("Restored an unpushed workout from %1")
                           .arg(QString::fromStdString(restored->payload().start_date_local)));
    // Takes the same path as a workout just stopped, so pushing or discarding it works alike.
    // Starting a new workout clears it, so restoring belongs before that.
    pending_->setReady(restored);
}
