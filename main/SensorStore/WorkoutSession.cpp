/*
 * Runs one workout at a time and turns it into the pending push. start() fills the shared
 * snapshot, creates the recording and arms two repeating timers, whose callbacks post tick() and
 * writeJournal() instead of running them directly. tick() puts the times and the engine state into
 * the snapshot first, because the landscape and the sample that follow read them from there.
 * stop() takes the recording out of the session, writes its journal and hands it to the pending
 * push. A workout found on disk at construction goes straight to the pending push.
 */
#include "SensorStore/WorkoutSession.hpp"

#include <QUuid>
#include <cmath>

#include "SensorStore/LiveSnapshot.hpp"
#include "SensorStore/Telemetry.hpp"
#include "SensorStore/TrainerControl.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/ModeWord.hpp"
#include "Workout/PendingPush.hpp"
#include "Workout/WorkoutJournal.hpp"
#include "equipment/equipment_log.hpp"
#include "landscape/landscape_travel.hpp"
#include "links/link_supervisor.hpp"
#include "plan/workout_plan.hpp"
#include "recording/clock_text.hpp"
#include "recording/workout_recording.hpp"
#include "util/rounding.hpp"

namespace {

constexpr double kTickSeconds = 0.5;
// A crash or a power cut loses at most this much of a running workout.
constexpr double kJournalSeconds = 5.0;
// Telemetry exactly this old still counts as fresh; anything older stops the engine time.
constexpr double kTelemetryFreshSeconds = 3.0;
// A note typed for the pending push goes to disk this long after the typing stops.
constexpr double kNoteSeconds = 0.5;

// Truncated before the conversion so that an unfinished second is not shown: 59.9 s reads as 59
// seconds, not 60.
QString clockText(double seconds) {
    return QString::fromStdString(recording::format_clock(rounding::to_int<std::int64_t>(std::trunc(seconds))));
}

}  // namespace

// `plans_` is built from `snapshot_`, `trainer_` and `services_`, so those must stay declared
// before it in the class. The chime hook is taken from `services_`, because the `services`
// parameter has been moved from by then.
WorkoutSession::WorkoutSession(Parts parts, Settings& settings, const Clock& clock, Scheduler& scheduler,
                               WorkoutServices services, std::function<void()> giveUpOnExpiredLinks, QObject* parent)
    : QObject(parent),
      snapshot_(parts.snapshot),
      telemetry_(parts.telemetry),
      trainer_(parts.trainer),
      equipment_(std::move(parts.equipment)),
      links_(std::move(parts.links)),
      clock_(clock),
      services_(std::move(services)),
      giveUpOnExpiredLinks_(std::move(giveUpOnExpiredLinks)),
      landscape_(landscape::LandscapeTravel::create()),
      plans_(snapshot_, trainer_.erg(), settings, clock,
             PlanFollower::Hooks{services_.chime, [this] { return telemetry_.powerFresh(); }}),
      pending_(std::make_unique<PendingPush>()),
      tasks_(scheduler) {
    // Registered before restoreFromJournal(), so a restored workout that is let go later loses its
    // journal in the same way as one stopped in this process.
    pending_->onReleased([this](const std::shared_ptr<recording::WorkoutRecording>& released) {
        if (services_.journal) services_.journal->remove(released);
    });
    if (services_.journal) services_.journal->onChanged([this] { emit journalChanged(); });
    restoreFromJournal();
}

// The journal is held by plain pointer and still points back here through its callback. That
// callback is cleared before the last write, so the write cannot emit journalChanged() from an
// object being destroyed.
WorkoutSession::~WorkoutSession() {
    if (!services_.journal) return;
    services_.journal->onChanged(nullptr);
    // A note typed a moment before the end (SIGTERM, the session's end) is not lost.
    if (noteWrite_.active() && pending_->pending()) services_.journal->write(pending_->pending());
}

QString WorkoutSession::journalNotice() const { return services_.journal ? services_.journal->notice() : QString(); }

QString WorkoutSession::pendingTrouble() const {
    return services_.journal ? services_.journal->trouble(pending_->pending()) : QString();
}

// The id is compared because another workout may have become the pending push since the hand-over
// began; with a different id nothing is removed.
void WorkoutSession::pendingHandedOver(const std::string& workoutId) {
    const std::shared_ptr<recording::WorkoutRecording>& recording = pending_->pending();
    // A note typed later is not journaled: the journal, once removed, is never written again.
    if (services_.journal && recording && recording->workout_id() == workoutId) services_.journal->remove(recording);
}

// The recording takes the note at once and only the disk write waits, so a push made in between
// already carries the new text.
void WorkoutSession::setPendingNote(const std::string& note) {
    const std::shared_ptr<recording::WorkoutRecording>& recording = pending_->pending();
    if (!recording) return;
    recording->set_note(note);
    if (!services_.journal) return;
    // The task holds the recording weakly, so a waiting note does not keep a released workout
    // alive.
    noteWrite_ = tasks_.scheduler().after(kNoteSeconds, [this, typed = std::weak_ptr(recording)] {
        noteWrite_ = {};
        // Only while it is still the pending push: a journal that went with it stays gone.
        if (const auto still = typed.lock(); still && still == pending_->pending()) services_.journal->write(still);
    });
}

// Also serves as a restart while a workout runs: the snapshot values, the landscape and the plan
// state are reset before the old recording is replaced. The mode is set ahead of the active flag,
// so code that finds the workout active also finds its mode.
void WorkoutSession::start(recording::WorkoutMode mode) {
    plans_.releaseErg(QStringLiteral("ERG off"));
    // The trainer is left flat for a run or a mock swim.
    trainer_.gearing().levelFor(mode);
    snapshot_.set(&SensorSnapshot::workoutMode, std::optional<recording::WorkoutMode>(mode));
    snapshot_.set(&SensorSnapshot::workoutActive, true);
    if (services_.keepAwake) services_.keepAwake(true);
    snapshot_.set(&SensorSnapshot::workoutElapsed, 0.0);
    snapshot_.set(&SensorSnapshot::workoutEngineElapsed, 0.0);
    snapshot_.set(&SensorSnapshot::engineRunning, false);
    telemetry_.startWorkout();
    landscape_->reset();
    snapshot_.set(&SensorSnapshot::workoutLandscapeMeters, 0.0);
    plans_.clearForStart();

    // One monotonic reading serves as the zero for the elapsed time, the first tick interval and
    // the equipment log, so the three agree. The wall time is used just for the start date;
    // setting the computer's clock mid-workout does not disturb the durations.
    const double at = clock_.monotonicSeconds();
    const QDateTime wall = clock_.wallNow();
    startedAt_ = at;
    snapshot_.set(&SensorSnapshot::workoutStartedAt, std::optional<QDateTime>(wall));
    // Lets the first tick count from the start: if the engine runs at a first tick 0.5 s in, it
    // adds 0.5 s.
    lastTick_ = at;
    // The recording and the equipment log share this id, and pendingHandedOver() later matches the
    // workout by it.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // A workout still running is replaced: its recording is not kept.
    if (services_.journal) services_.journal->remove(recording_);
    recording_ = recording::WorkoutRecording::create(mode, static_cast<double>(wall.toMSecsSinceEpoch()) / 1000.0,
                                                     wall.offsetFromUtc(), id.toStdString());
    lastSampleSecond_.reset();
    equipment_->start_workout(id.toStdString(), mode, at);
    if (services_.workoutStarted) services_.workoutStarted();
    appInfo("workout", QStringLiteral("Started %1 (%2)").arg(modeWord(mode), id));
    pending_->clearForStart();
    // A tick already posted can still arrive after stop() has cancelled the timer; the check at
    // the top of tick() turns it away.
    timer_ = tasks_.scheduler().every(kTickSeconds, [this] { tasks_.post([this] { tick(); }); });
    // Written at once, so the journal does not have to wait for the first 5 s interval.
    writeJournal();
    journalTimer_ = tasks_.scheduler().every(kJournalSeconds, [this] { tasks_.post([this] { writeJournal(); }); });
}

// A null plan is ignored, and a plan that does not fit the running workout leaves that workout and
// its current plan as they are. With no workout running, a bike plan starts a ride and any other
// sport starts a run.
void WorkoutSession::start(const std::shared_ptr<plan::WorkoutPlan>& plan) {
    if (!plan) return;
    if (snapshot_.workoutActive()) {
        if (!plans_.fits(*plan)) return;
        plans_.leave();
    } else {
        start(plan->sport() == plan::PlanSport::Bike ? recording::WorkoutMode::Biking : recording::WorkoutMode::Running);
    }
    // Comes last because start(mode) clears the plan state and creates the recording passed here;
    // following earlier would be undone and would get the old recording.
    plans_.follow(plan, recording_);
}

void WorkoutSession::writeJournal() {
    if (services_.journal) services_.journal->write(recording_);
}

// Order matters here: elapsed time, engine state and engine time are set first, then travel and
// plan move on, and the sample is taken last so that it holds this tick's values.
void WorkoutSession::tick() {
    const SensorSnapshot& s = snapshot_.value();
    if (!s.workoutActive || !startedAt_) return;
    const double at = clock_.monotonicSeconds();
    snapshot_.set(&SensorSnapshot::workoutElapsed, at - *startedAt_);
    // Judged once per tick and stored, so the engine time, the landscape and the recorded sample
    // agree on it.
    const bool running = engineIsRunning(at);
    snapshot_.set(&SensorSnapshot::engineRunning, running);
    // The whole interval since the previous tick counts when the engine runs at this tick.
    if (running && lastTick_) {
        // With ticks at 10.0 and 10.5, an engine running at 10.5 adds the full 0.5 s, even if the
        // work began at 10.4. If it is idle at 10.5, nothing is added.
        snapshot_.set(&SensorSnapshot::workoutEngineElapsed, s.workoutEngineElapsed + (at - *lastTick_));
    }
    // Moved on even when the engine is idle, so a rest is not credited afterwards: idle until 30.0
    // and running at 30.5 adds 0.5 s, not the whole rest.
    lastTick_ = at;
    // Called without a test, unlike the callbacks in `services_`, so the constructor must be given
    // a callable one.
    giveUpOnExpiredLinks_();
    updateLandscapeTravel(at);
    plans_.update(at, recording_);
    trainer_.gearing().update(false);
    // A tick records when its second, rounded as the recording rounds it, is past the last recorded one: a late
    // tick never repeats a second, and a second is skipped only when no tick fell in it.
    const std::int64_t second = rounding::to_int<std::int64_t>(s.workoutElapsed);
    // With second 7 recorded last, a tick at 7.2 rounds to 7 and is passed over, while one at 7.7
    // rounds to 8 and is recorded. After a stall the next tick at 10.1 records 10, and 8 and 9
    // stay absent.
    if (lastSampleSecond_ && second <= *lastSampleSecond_) return;
    if (recording_) {
        recording::SampleInput input;
        input.elapsed_seconds = s.workoutElapsed;
        input.engine_seconds = s.workoutEngineElapsed;
        input.distance_meters = s.distanceMeters;
        // A signal without a current reading is left unset, so a missing strap does not enter the
        // recording as a heart rate of zero.
        if (s.hasPace) input.speed_mps = s.speedMps;
        if (s.hasPower) input.power_watts = s.powerWatts;
        if (s.hasHeartRate) input.heart_rate_bpm = s.heartRateBPM;
        if (s.hasCadence) input.cadence_rpm = s.cadenceRPM;
        if (s.hasIncline) input.incline_percent = s.inclinePercent;
        input.engine_running = s.engineRunning;
        recording_->append(input);
    }
    lastSampleSecond_ = second;
}

// The athlete is working: fresh telemetry of any kind, and the mode's own signal moves.
bool WorkoutSession::engineIsRunning(double at) const {
    const SensorSnapshot& s = snapshot_.value();
    const std::optional<double>& lastTelemetry = telemetry_.lastTelemetry();
    // Telemetry last seen at 100.0 passes at 103.0 and fails at 103.5, so a value left in the
    // snapshot by a silent sensor does not keep the engine running.
    if (!s.workoutMode || !lastTelemetry || at - *lastTelemetry > kTelemetryFreshSeconds) return false;
    // Fresh telemetry alone is not enough: a rider coasting at 0 W or a runner standing on the
    // belt is not working. A mock swim has neither pace nor power to go by here, so any heart rate
    // above zero counts.
    switch (*s.workoutMode) {
    case recording::WorkoutMode::Running: return s.hasPace && s.speedMps > 0;
    case recording::WorkoutMode::Biking: return s.hasPower && s.powerWatts > 0;
    case recording::WorkoutMode::MockSwim: return s.hasHeartRate && s.heartRateBPM > 0;
    }
    return false;
}

// A run passes on distance and pace, a ride passes on power while the engine runs, and a mock swim
// passes on just the time. Must follow the engine test in tick(), since the ride's branch reads
// its result.
void WorkoutSession::updateLandscapeTravel(double at) {
    const SensorSnapshot& s = snapshot_.value();
    const std::optional<recording::WorkoutMode> mode = s.workoutMode;
    const bool run = mode == recording::WorkoutMode::Running;
    landscape::TravelInput input;
    input.now = at;
    if (run) input.distance_meters = s.distanceMeters;
    if (run && s.hasPace) input.speed_mps = s.speedMps;
    if (mode == recording::WorkoutMode::Biking && s.engineRunning) input.power_watts = s.powerWatts;
    snapshot_.set(&SensorSnapshot::workoutLandscapeMeters, landscape_->update(input).meters);
}

void WorkoutSession::stop() {
    const SensorSnapshot& s = snapshot_.value();
    // Read before clearForStop() below, because the report to workoutEnded at the very end still
    // needs to know whether a plan was followed and with sound.
    const bool followed = plans_.followedPlan();
    const bool chime = followed && plans_.stepSound();
    const std::optional<recording::WorkoutMode> mode = s.workoutMode;
    const double seconds = s.workoutElapsed;

    snapshot_.set(&SensorSnapshot::workoutActive, false);
    if (services_.keepAwake) services_.keepAwake(false);
    snapshot_.set(&SensorSnapshot::engineRunning, false);
    plans_.releaseErg(QStringLiteral("Workout stopped — ERG released"));
    trainer_.gearing().forgetGrade();
    plans_.clearForStop();
    telemetry_.endWorkout();
    equipment_->end_workout(clock_.monotonicSeconds());
    if (startedAt_) {
        appInfo("workout", QStringLiteral("Stopped: %1 elapsed, %2 working")
                               .arg(clockText(s.workoutElapsed), clockText(s.workoutEngineElapsed)));
    }
    startedAt_.reset();
    snapshot_.set(&SensorSnapshot::workoutStartedAt, std::optional<QDateTime>());
    lastTick_.reset();
    timer_.cancel();
    journalTimer_.cancel();
    links_->workout_stopped();

    // Empties the member while the local pointer keeps the recording alive; from here on it
    // belongs to no running workout.
    const std::shared_ptr<recording::WorkoutRecording> recording = std::exchange(recording_, nullptr);
    lastSampleSecond_.reset();
    // A workout without samples or shorter than one second leaves nothing behind: its journal is
    // removed, it does not become the pending push, and workoutEnded is not called although
    // workoutStarted was.
    if (!recording || recording->is_empty() || recording->payload().elapsed_time < 1) {
        if (services_.journal) services_.journal->remove(recording);
        return;
    }
    // Brings the journal up to the last sample before the workout becomes pending. If the timer
    // last wrote at 60 s and the stop comes at 63 s, those three seconds would otherwise be
    // missing after a restart.
    if (services_.journal) services_.journal->write(recording);
    if (const std::optional<recording::FtpEstimate> estimate = recording->ftp_estimate()) {
        appInfo("workout", QStringLiteral("FTP test: %1 W from %2 W over %3 s")
                               .arg(estimate->ftp_watts)
                               .arg(rounding::to_int<qint64>(estimate->best_watts))
                               .arg(estimate->window_seconds));
        snapshot_.set(&SensorSnapshot::ftpResult, estimate);
    }
    pending_->setReady(recording);
    if (mode && services_.workoutEnded) services_.workoutEnded(*mode, followed, chime, seconds);
}

void WorkoutSession::discard() {
    // The tick goes on until the quit's teardown ends it, recording nothing.
    if (services_.journal) services_.journal->remove(recording_);
    recording_.reset();
    // Without this the next interval would hand writeJournal() an empty recording.
    journalTimer_.cancel();
    pending_->discard();
}

// The recording and the journal timer are left alone, so a stop() or discard() afterwards still
// finds the workout.
void WorkoutSession::stopTicking() { timer_.cancel(); }

// The plan has first claim on the trainer. Manual ERG comes back if the links remembered it from
// before the loss, or if no plan is loaded and ERG is still engaged. Outside a running ride
// nothing is sent.
void WorkoutSession::trainerAdopted() {
    if (!snapshot_.bikeWorkoutRunning()) return;
    if (plans_.resumeErg()) return;
    ErgControl& erg = trainer_.erg();
    if (links_->take_resume_manual_erg() || (!plans_.plan() && erg.engaged())) erg.resumeManual();
}

void WorkoutSession::trainerLost(bool dropped) {
    // The links are told first, because they need the ERG and plan state as it was at the moment
    // of the loss, before the plan reacts to it.
    links_->trainer_lost(dropped, snapshot_.workoutActive(), trainer_.erg().engaged(), plans_.plan() != nullptr);
    plans_.trainerGone(dropped);
}

// At launch, a workout left on disk by a process that ended without asking is the pending push again.
void WorkoutSession::restoreFromJournal() {
    if (!services_.journal) return;
    const WorkoutJournal::Restored restored = services_.journal->restore();
    if (!restored.recording) return;
    appInfo("workout", QStringLiteral("Restored an unpushed workout from %1")
                           .arg(QString::fromStdString(restored.recording->payload().start_date_local)));
    // The restored workout is offered for pushing, not resumed: no timer is armed and the snapshot
    // is not marked active. The seconds lost since the last journal write go along with it.
    pending_->setReady(restored.recording, restored.lostSeconds);
}
