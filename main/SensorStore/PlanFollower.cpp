#include "SensorStore/PlanFollower.hpp"

#include "SensorStore/LiveSnapshot.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"
#include "Support/Settings.hpp"
#include "Workout/ErgControl.hpp"
#include "plan/ramp_test_watch.hpp"
#include "plan/workout_plan.hpp"
#include "recording/workout_recording.hpp"

PlanFollower::PlanFollower(LiveSnapshot& snapshot, ErgControl& erg, Settings& settings, const Clock& clock, Hooks hooks,
                           QObject* parent)
    : QObject(parent),
      snapshot_(snapshot),
      erg_(erg),
      settings_(settings),
      clock_(clock),
      hooks_(std::move(hooks)),
      planErg_(plan::PlanErgDriver::create()),
      stepSound_(settings.value(SettingKey<bool>{stepSoundKey, true})) {
    connect(&erg_, &ErgControl::targetOutcome, this, &PlanFollower::targetOutcome);
}

PlanFollower::~PlanFollower() = default;

bool PlanFollower::fits(const plan::WorkoutPlan& plan) const {
    const SensorSnapshot& s = snapshot_.value();
    if (!s.workoutActive) return true;
    if (!s.workoutMode) return false;
    return (*s.workoutMode == recording::WorkoutMode::Biking && plan.sport() == plan::PlanSport::Bike) ||
           (*s.workoutMode == recording::WorkoutMode::Running && plan.sport() == plan::PlanSport::Run);
}

void PlanFollower::follow(const std::shared_ptr<plan::WorkoutPlan>& plan,
                          const std::shared_ptr<recording::WorkoutRecording>& recording) {
    setPlan(plan);
    // The plan starts from the present point of the workout.
    plan->begin(snapshot_.value().workoutEngineElapsed, snapshot_.value().distanceMeters);
    followedPlan_ = true;
    const std::optional<plan::FtpTest> test = plan->ftp_test();
    testFirstSample_ = recording ? recording->sample_count() : 0;
    testMeasured_ = false;
    rampWatch_ = test == plan::FtpTest::Ramp ? plan::RampTestWatch::create() : nullptr;
    chimedStep_.reset();
    snapshot_.set(&SensorSnapshot::planSteps, plan->steps());
    resetErgChoices();
    appInfo("workout", QStringLiteral("Following plan \"%1\"").arg(cleanOutsideText(QString::fromStdString(plan->name()))));
    if (plan->uses_erg()) erg_.requestControl();  // the first target follows at the next tick
}

void PlanFollower::leave() {
    if (!plan_) return;
    releaseErg(QStringLiteral("Free ride — ERG released"));
    appInfo("workout", QStringLiteral("Left plan \"%1\"").arg(cleanOutsideText(QString::fromStdString(plan_->name()))));
    setPlan(nullptr);
    rampWatch_.reset();
    chimedStep_.reset();
    resetErgChoices();
    clearReadout();
}

void PlanFollower::clearForStart() {
    setPlan(nullptr);
    followedPlan_ = false;
    rampWatch_.reset();
    clearReadout();
}

void PlanFollower::clearForStop() {
    setPlan(nullptr);
    rampWatch_.reset();
    setFtpPrompt(std::nullopt);
    resetErgChoices();
    clearReadout();
}

void PlanFollower::resetErgChoices() {
    forgetRewrite();
    ergManualOverride_.reset();
    planErg_->reset_offset();
    setErgOffset(0);
}

void PlanFollower::releaseErg(const QString& reason) {
    forgetRewrite();
    erg_.apply(planErg_->release(reason.toStdString()));
    if (erg_.engaged()) erg_.stopErg(reason);
}

void PlanFollower::setPlan(std::shared_ptr<plan::WorkoutPlan> plan) {
    if (plan == plan_) return;
    plan_ = std::move(plan);
    emit planChanged();
}

void PlanFollower::setErgOffset(int watts) {
    if (watts == ergOffsetWatts_) return;
    ergOffsetWatts_ = watts;
    emit ergOffsetWattsChanged();
}

void PlanFollower::setFtpPrompt(std::optional<recording::FtpEstimate> estimate) {
    if (estimate == ftpPrompt_) return;
    ftpPrompt_ = std::move(estimate);
    emit ftpPromptChanged();
}

void PlanFollower::setStepSound(bool on) {
    settings_.set(stepSoundKey, on);
    if (on == stepSound_) return;
    stepSound_ = on;
    emit stepSoundChanged();
}

void PlanFollower::update(double at, const std::shared_ptr<recording::WorkoutRecording>& recording) {
    const std::shared_ptr<plan::WorkoutPlan> followed = plan_;
    if (!followed) {
        rewriteManualTarget(at);
        return;
    }
    const SensorSnapshot& s = snapshot_.value();
    const plan::PlanCursor cursor = followed->cursor(s.workoutEngineElapsed, s.distanceMeters);
    snapshot_.set(&SensorSnapshot::planActive, true);
    snapshot_.set(&SensorSnapshot::planName, QString::fromStdString(followed->name()));
    snapshot_.set(&SensorSnapshot::planStepName, QString::fromStdString(cursor.step.name.value_or(std::string())));
    snapshot_.set(&SensorSnapshot::planStepIndex, static_cast<qint64>(cursor.step_index));
    snapshot_.set(&SensorSnapshot::planStepCount, static_cast<qint64>(cursor.step_count));
    snapshot_.set(&SensorSnapshot::planTarget, cursor.target);
    snapshot_.set(&SensorSnapshot::planNextTarget, cursor.next_target);
    snapshot_.set(&SensorSnapshot::planRemaining, cursor.remaining_in_step);
    snapshot_.set(&SensorSnapshot::planRemainingMeters, cursor.remaining_meters);
    snapshot_.set(&SensorSnapshot::planStepFraction, cursor.fraction_through_step);
    snapshot_.set(&SensorSnapshot::planFinished, cursor.finished);
    snapshot_.set(&SensorSnapshot::planHideClock, followed->hide_clock());
    snapshot_.set(&SensorSnapshot::planRemainingOverall, cursor.remaining_in_plan);
    snapshot_.set(&SensorSnapshot::planOverallFraction, cursor.fraction_through_plan);

    // The end of the plan is a change of key of its own: no step index equals the step count.
    const std::int64_t key = cursor.finished ? cursor.step_count : cursor.step_index;
    if (chimedStep_ && *chimedStep_ != key && stepSound_ && hooks_.chime) hooks_.chime();
    chimedStep_ = key;

    // A test measures from its own start, and only once it has left its warm-up: a ride before it, or a warm-up
    // that was all of it, is no test.
    const std::optional<plan::FtpTest> test = followed->ftp_test();
    if (test && !testMeasured_ && recording && (cursor.step_index > 0 || cursor.finished)) {
        recording->set_ftp_test(test, testFirstSample_);
        testMeasured_ = true;
    }
    if (rampWatch_) {
        // A meter that dropped out, or went quiet, is not the rider giving up.
        const std::optional<double> power =
            s.hasPower && hooks_.powerFresh() ? std::optional<double>(s.powerWatts) : std::nullopt;
        if (rampWatch_->update(at, cursor, power) && recording) {
            if (const std::optional<recording::FtpEstimate> estimate = recording->ftp_estimate()) {
                appInfo("workout", QStringLiteral("Ramp test over: %1 W FTP").arg(estimate->ftp_watts));
                snapshot_.set(&SensorSnapshot::ftpResult, estimate);
                setFtpPrompt(estimate);
            }
        }
    }
    // Without a trainer to hold, the driver is not asked: it holds nothing, so the target is written again as
    // soon as the trainer is back.
    if (!erg_.available()) return;
    erg_.apply(planErgAction(cursor, followed->sport(), at));
}

plan::ErgAction PlanFollower::planErgAction(const plan::PlanCursor& cursor, plan::PlanSport sport, double at) {
    const bool engineRunning = snapshot_.value().engineRunning;
    // A new step writes its own target at once; what was owed for the old one is not.
    if (ergRewrite_.owed() && rewriteStep_ != static_cast<std::int64_t>(cursor.step_index)) forgetRewrite();
    const plan::ErgAction action = planErg_->action(cursor, sport, engineRunning, ergManualOverride_, at);
    if (action.kind == plan::ErgAction::Kind::NoChange && planErg_->is_holding() && ergRewrite_.take(at)) {
        // The driver holds a target the trainer never took: the last target is written again, within the same
        // step. Letting go of the driver's hold instead would make it start the step anew.
        return plan::ErgAction::set_target(erg_.targetWatts());
    }
    return action;
}

void PlanFollower::rewriteManualTarget(double at) {
    if (!erg_.available() || !erg_.engaged() || !ergRewrite_.take(at)) return;
    erg_.setTargetPower(erg_.targetWatts());
}

void PlanFollower::targetOutcome(ErgControl::Outcome outcome) {
    if (outcome != ErgControl::Outcome::WriteAgain || !erg_.engaged()) {
        forgetRewrite();
        return;
    }
    ergRewrite_.failed(clock_.monotonicSeconds());
    rewriteStep_ = plan_ ? std::optional<std::int64_t>(snapshot_.value().planStepIndex) : std::nullopt;
}

void PlanFollower::forgetRewrite() {
    ergRewrite_.clear();
    rewriteStep_.reset();
}

void PlanFollower::applyErgNow() {
    const std::shared_ptr<plan::WorkoutPlan> followed = plan_;
    if (!followed || !erg_.available()) return;
    const SensorSnapshot& s = snapshot_.value();
    const plan::PlanCursor cursor = followed->cursor(s.workoutEngineElapsed, s.distanceMeters);
    erg_.apply(planErg_->action(cursor, followed->sport(), s.engineRunning, ergManualOverride_, clock_.monotonicSeconds()));
}

void PlanFollower::toggleErg() {
    if (!snapshot_.bikeWorkoutRunning()) return;
    forgetRewrite();
    if (!plan_) {
        erg_.toggleManual();
        return;
    }
    const bool engaged = erg_.engaged();
    // Engaged: pause; not engaged: hold, even through a free-ride step.
    ergManualOverride_ = !engaged;
    if (!engaged) erg_.requestControl();
    applyErgNow();
}

void PlanFollower::adjustErg(int delta) {
    if (!erg_.engaged()) return;
    forgetRewrite();
    if (!plan_) {
        erg_.adjustManual(delta);
        return;
    }
    setErgOffset(planErg_->adjust_offset(delta));
    applyErgNow();
}

bool PlanFollower::resumeErg() {
    forgetRewrite();
    if (!plan_ || !plan_->uses_erg()) return false;
    // A target decided while no trainer was there never reached one: the driver stops holding it, so that it is
    // written again, right after the trainer's answer to Request Control.
    planErg_->release("Trainer ready — ERG follows the plan");
    erg_.requestControl();
    applyErgNow();
    return true;
}

void PlanFollower::trainerGone(bool dropped) {
    forgetRewrite();
    planErg_->release(dropped ? "Trainer dropped — ERG resumes when it reconnects" : "Trainer disconnected");
}

void PlanFollower::clearReadout() {
    snapshot_.set(&SensorSnapshot::planActive, false);
    snapshot_.set(&SensorSnapshot::planName, QString());
    snapshot_.set(&SensorSnapshot::planStepName, QString());
    snapshot_.set(&SensorSnapshot::planStepIndex, qint64{0});
    snapshot_.set(&SensorSnapshot::planStepCount, qint64{0});
    snapshot_.set(&SensorSnapshot::planTarget, 0.0);
    snapshot_.set(&SensorSnapshot::planNextTarget, std::optional<double>());
    snapshot_.set(&SensorSnapshot::planRemaining, 0.0);
    snapshot_.set(&SensorSnapshot::planRemainingMeters, std::optional<double>());
    snapshot_.set(&SensorSnapshot::planStepFraction, 0.0);
    snapshot_.set(&SensorSnapshot::planFinished, false);
    snapshot_.set(&SensorSnapshot::planHideClock, false);
    snapshot_.set(&SensorSnapshot::planRemainingOverall, 0.0);
    snapshot_.set(&SensorSnapshot::planOverallFraction, 0.0);
    snapshot_.set(&SensorSnapshot::planSteps, std::vector<plan::PlanStep>());
}
