#pragma once
// Virtual gearing: while the trainer holds no power target, its simulation grade makes pedalling in the chosen
// gear feel like riding on the flat. Gears shift from the keyboard, the ERG panel and the Zwift Ride shifters.
// Main thread only.
#include <QObject>
#include <functional>
#include <optional>

#include "Support/Clock.hpp"
#include "Workout/ErgControl.hpp"
#include "Workout/RewritePause.hpp"
#include "recording/workout_mode.hpp"

class LiveSnapshot;

class VirtualGearing final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> hasControlPoint;
        std::function<std::optional<double>()> trainerSpeedMps;
    };
    VirtualGearing(ErgControl& erg, const LiveSnapshot& snapshot, const Clock& clock, Hooks hooks,
                   QObject* parent = nullptr);

    int gear() const { return gear_; }
    // A bike trainer's control point is adopted, ERG holds no target, and no workout other than a ride runs.
    bool active() const;
    // One gear easier (−1) or harder (+1) while active; the grade of the new gear is written at once.
    void shift(int delta);
    // Writes the grade for the present speed when it moved enough (or at once when forced). A grade the trainer
    // did not take is written again after a growing pause.
    void update(bool force);
    // A grade is held on the trainer.
    bool holdsGrade() const { return grade_.has_value(); }
    // The trainer withdrew control: the grade is written again, after a Request Control of its own.
    void regain();
    // The grade no longer holds (the trainer or the ride is gone).
    void forgetGrade();
    // A run or a mock swim leaves the trainer flat.
    void levelFor(recording::WorkoutMode mode);
    // Announces a change of `active()`.
    void announceActive();

signals:
    void gearChanged();
    void activeChanged();

private:
    void installGearKeys();
    void gradeOutcome(ErgControl::Outcome outcome);

    ErgControl& erg_;
    const LiveSnapshot& snapshot_;
    const Clock& clock_;
    Hooks hooks_;
    int gear_;
    std::optional<double> grade_;   // the grade last written while active
    std::optional<double> sentAt_;
    RewritePause rewrite_;  // the grade last written was not taken
    bool wasActive_ = false;
};
