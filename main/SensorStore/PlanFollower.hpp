#pragma once
// Plan following inside a running workout: starting and leaving a plan, the plan readout refreshed on every
// workout tick, the step chime, the ramp-test watch with its result, and the plan's ERG decision (the rider's
// pause, hold and ± offset included). A target the trainer did not take is written again on a later tick, after
// a growing pause, until the trainer takes it or the step changes (the manual target likewise). Main thread only.
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Support/Clock.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/RewritePause.hpp"
#include "plan/erg_driver.hpp"
#include "recording/ftp_estimate.hpp"

class LiveSnapshot;
class Settings;
namespace plan {
class RampTestWatch;
class WorkoutPlan;
}
namespace recording {
class WorkoutRecording;
}

class PlanFollower final : public QObject {
    Q_OBJECT
public:
    static inline const QString stepSoundKey = QStringLiteral("planStepSound");

    struct Hooks {
        std::function<void()> chime;
        // A power reading arrived within the last 3 s.
        std::function<bool()> powerFresh;
    };
    PlanFollower(LiveSnapshot& snapshot, ErgControl& erg, Settings& settings, const Clock& clock, Hooks hooks,
                 QObject* parent = nullptr);
    ~PlanFollower() override;

    const std::shared_ptr<plan::WorkoutPlan>& plan() const { return plan_; }
    // The running (or last) workout followed a plan at some point.
    bool followedPlan() const { return followedPlan_; }
    // Whether the plan suits the running workout (any plan does when none runs).
    bool fits(const plan::WorkoutPlan& plan) const;
    int ergOffsetWatts() const { return ergOffsetWatts_; }
    const std::optional<recording::FtpEstimate>& ftpPrompt() const { return ftpPrompt_; }
    void setFtpPrompt(std::optional<recording::FtpEstimate> estimate);
    bool stepSound() const { return stepSound_; }
    void setStepSound(bool on);

    // Follows the plan from the present point of the running workout, whose recording notes an FTP test.
    void follow(const std::shared_ptr<plan::WorkoutPlan>& plan, const std::shared_ptr<recording::WorkoutRecording>& recording);
    // Leaves the plan; the workout goes on.
    void leave();
    // A workout starts or stops: no plan, no readout.
    void clearForStart();
    void clearForStop();
    // The plan's hold is released with the reason; a manual hold is stopped and shows the same reason.
    void releaseErg(const QString& reason);
    // The workout tick: readout, chime, ramp watch, ERG.
    void update(double at, const std::shared_ptr<recording::WorkoutRecording>& recording);
    // The ERG switch and ± buttons during a ride (manual ERG when no plan is followed).
    void toggleErg();
    void adjustErg(int delta);
    // The trainer is back mid-ride: a plan in ERG asks for control and writes its target again; answers
    // whether it did.
    bool resumeErg();
    // The trainer is gone: nothing is written, the plan's driver only stops holding.
    void trainerGone(bool dropped);

signals:
    void planChanged();
    void ergOffsetWattsChanged();
    void ftpPromptChanged();
    void stepSoundChanged();

private:
    void setPlan(std::shared_ptr<plan::WorkoutPlan> plan);
    void setErgOffset(int watts);
    void resetErgChoices();
    void applyErgNow();
    void clearReadout();
    // What became of a target written to the trainer.
    void targetOutcome(ErgControl::Outcome outcome);
    // The plan's ERG decision at this tick; the driver's target the trainer did not take is written again once its
    // pause is over.
    plan::ErgAction planErgAction(const plan::PlanCursor& cursor, plan::PlanSport sport, double at);
    void rewriteManualTarget(double at);
    void forgetRewrite();

    LiveSnapshot& snapshot_;
    ErgControl& erg_;
    Settings& settings_;
    const Clock& clock_;
    Hooks hooks_;
    std::shared_ptr<plan::PlanErgDriver> planErg_;
    std::shared_ptr<plan::WorkoutPlan> plan_;
    std::shared_ptr<plan::RampTestWatch> rampWatch_;
    // An FTP test plan's first sample in the recording, and whether the recording measures it yet: only once the
    // test has left its first step (the warm-up).
    std::size_t testFirstSample_ = 0;
    bool testMeasured_ = false;
    bool followedPlan_ = false;
    // The step index of the last tick, or the step count once the plan is over.
    std::optional<std::int64_t> chimedStep_;
    // The athlete's word on the plan's ERG: absent follows the steps, false pauses, true holds throughout.
    std::optional<bool> ergManualOverride_;
    int ergOffsetWatts_ = 0;
    // A target the trainer did not take, to be written again; the plan's step it belongs to.
    RewritePause ergRewrite_;
    std::optional<std::int64_t> rewriteStep_;
    std::optional<recording::FtpEstimate> ftpPrompt_;
    bool stepSound_;
};
