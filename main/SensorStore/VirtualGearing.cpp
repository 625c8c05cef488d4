/*
 * Turns the chosen gear and the present speed into a simulation grade and hands it to the ERG
 * control, which does the writing. An empty grade_ means nothing is held on the trainer, and the
 * next write then asks for control first. Outcomes come back through gradeOutcome(), which
 * schedules or clears a rewrite that a later update() carries out.
 */
#include "SensorStore/VirtualGearing.hpp"

#include <QCoreApplication>
#include <cmath>

#include "Support/TypingFocus.hpp"
#include "SensorStore/LiveSnapshot.hpp"
#include "Support/AppLog.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/GearKeys.hpp"
#include "gearing/virtual_gears.hpp"
#include "landscape/virtual_speed.hpp"

namespace {

// A grade is written again only when it moved this much, and not sooner than this after the previous write
// (a gear change writes at once).
constexpr double kGradeStepPercent = 0.1;
constexpr double kGradeIntervalSeconds = 1.0;

}  // namespace

VirtualGearing::VirtualGearing(ErgControl& erg, const LiveSnapshot& snapshot, const Clock& clock, Hooks hooks,
                               QObject* parent)
    : QObject(parent),
      erg_(erg),
      snapshot_(snapshot),
      clock_(clock),
      hooks_(std::move(hooks)),
      gear_(gearing::virtual_gear_default()) {
    installGearKeys();
    connect(&erg_, &ErgControl::gradeOutcome, this, &VirtualGearing::gradeOutcome);
}

bool VirtualGearing::active() const {
    const SensorSnapshot& s = snapshot_.value();
    // With no workout running the gears work as in a ride; during one, only biking counts.
    const bool ride = !s.workoutActive || s.workoutMode == recording::WorkoutMode::Biking;
    return ride && erg_.available() && hooks_.hasControlPoint() && !erg_.engaged();
}

void VirtualGearing::installGearKeys() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // Owned by the gearing, so a key pressed after the store is gone passes through untouched.
    auto* keys = new GearKeys([this] { return active(); }, [this](int delta) { shift(delta); },
                              [](QObject* receiver) { return typingHasFocus(keyWindow(receiver)); }, this);
    app->installEventFilter(keys);
}

void VirtualGearing::announceActive() {
    // Compared with the state last announced, so it may be called as often as anything changes.
    const bool now = active();
    if (now == wasActive_) return;
    wasActive_ = now;
    emit activeChanged();
}

void VirtualGearing::shift(int delta) {
    if (!active()) return;
    // In gear 1 a shift of −1 stays at 1, and the next line returns without a signal or a write.
    const int shifted = std::clamp(gear_ + delta, 1, static_cast<int>(gearing::virtual_gear_count()));
    if (shifted == gear_) return;
    gear_ = shifted;
    emit gearChanged();
    update(true);
}

void VirtualGearing::update(bool force) {
    if (!active()) {
        forgetGrade();
        return;
    }
    const SensorSnapshot& s = snapshot_.value();
    double speed = 0.0;
    // The trainer's own speed comes first, then one worked out from power, and 0 when neither is
    // known.
    if (const std::optional<double> trainerSpeed = hooks_.trainerSpeedMps()) speed = *trainerSpeed;
    else if (s.hasPower) speed = landscape::virtual_speed_mps(s.powerWatts);
    const double grade = gearing::virtual_gear_grade(static_cast<std::uint8_t>(gear_), speed);
    const double at = clock_.monotonicSeconds();
    // Taken before the force check, so a forced write also uses up a rewrite that is due.
    const bool rewriteDue = grade_ && rewrite_.take(at);
    if (!force && grade_ && !rewriteDue) {
        // With 2.00 % held, 2.05 % is not written; 2.15 % is, once 1 s has passed since the last
        // write. A due rewrite skips both limits.
        if (std::abs(grade - *grade_) < kGradeStepPercent) return;
        if (sentAt_ && at - *sentAt_ < kGradeIntervalSeconds) return;
    }
    if (!grade_) appInfo("erg", QStringLiteral("Virtual gearing on, gear %1").arg(gear_));
    // The first grade since gearing became active asks for control first; both wait their turn in the queue.
    erg_.setGrade(grade, !grade_);
    grade_ = grade;
    sentAt_ = at;
}

void VirtualGearing::gradeOutcome(ErgControl::Outcome outcome) {
    // A rewrite is only planned while a grade is held, so a late outcome cannot revive one already
    // forgotten.
    if (outcome == ErgControl::Outcome::WriteAgain && grade_) rewrite_.failed(clock_.monotonicSeconds());
    else rewrite_.clear();
}

void VirtualGearing::forgetGrade() {
    grade_.reset();
    rewrite_.clear();
}

void VirtualGearing::regain() {
    // Forgetting first makes update() treat this as the first grade, which brings the control
    // request with it.
    forgetGrade();
    update(true);
}

void VirtualGearing::levelFor(recording::WorkoutMode mode) {
    // With no grade held there is nothing to level, so the trainer is left untouched.
    if (mode == recording::WorkoutMode::Biking || !grade_) return;
    if (hooks_.hasControlPoint()) erg_.setGrade(0.0, false, false);
    forgetGrade();
}
