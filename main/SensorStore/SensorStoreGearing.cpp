// Virtual gearing: while the trainer holds no power target, its simulation grade makes pedalling in the chosen
// gear feel like riding on the flat. Gears shift from the keyboard, the ERG panel and the Zwift Ride shifters.
#include <QCoreApplication>
#include <QGuiApplication>
#include <cmath>

#include "Chrome/TypingFocus.hpp"
#include "SensorStore/SensorStore.hpp"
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

bool SensorStore::gearingActive() const {
    const bool ride = !snapshot_.workoutActive || snapshot_.workoutMode == recording::WorkoutMode::Biking;
    return ride && erg_->available() && controlPoint_.has_value() && !erg_->engaged();
}

void SensorStore::installGearKeys() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // Owned by the store, so a key pressed after the store is gone passes through untouched.
    auto* keys = new GearKeys([this] { return gearingActive(); }, [this](int delta) { shiftGear(delta); },
                              [] { return typingHasFocus(QGuiApplication::focusWindow()); }, this);
    app->installEventFilter(keys);
}

void SensorStore::announceGearingActive() {
    const bool active = gearingActive();
    if (active == gearingWasActive_) return;
    gearingWasActive_ = active;
    emit gearingActiveChanged();
}

void SensorStore::shiftGear(int delta) {
    if (!gearingActive()) return;
    const int shifted = std::clamp(gear_ + delta, 1, static_cast<int>(gearing::virtual_gear_count()));
    if (shifted == gear_) return;
    gear_ = shifted;
    emit gearChanged();
    updateGearing(true);
}

void SensorStore::updateGearing(bool force) {
    if (!gearingActive()) {
        simGrade_.reset();
        return;
    }
    double speed = 0.0;
    if (trainerSpeedMps_) speed = *trainerSpeedMps_;
    else if (snapshot_.hasPower) speed = landscape::virtual_speed_mps(snapshot_.powerWatts);
    const double grade = gearing::virtual_gear_grade(static_cast<std::uint8_t>(gear_), speed);
    const double at = now();
    if (!force && simGrade_) {
        if (std::abs(grade - *simGrade_) < kGradeStepPercent) return;
        if (simSentAt_ && at - *simSentAt_ < kGradeIntervalSeconds) return;
    }
    if (!simGrade_) appInfo("erg", QStringLiteral("Virtual gearing on, gear %1").arg(gear_));
    // The first grade since gearing became active asks for control first; both wait their turn in the queue.
    erg_->setGrade(grade, !simGrade_);
    simGrade_ = grade;
    simSentAt_ = at;
}
