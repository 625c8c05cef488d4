#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "recording/workout_mode.hpp"

class PlanSection;
class StartConfirmation;
class WorkoutControls;

// The workout popover of the "Workout ▾" key: free run, ride and mock swim, the plan section and "Create…".
// It closes itself when a workout starts, since its key then gives way to the Stop key.
class WorkoutPopover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(PlanSection* section READ section CONSTANT)
public:
    WorkoutPopover(WorkoutControls& controls, StartConfirmation& confirmation, PlanSection& section,
                   QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool shown);
    PlanSection* section() { return &section_; }

    // The key: the plan files read again, then the popover opens.
    Q_INVOKABLE void open();
    Q_INVOKABLE void startRun() { startFree(recording::WorkoutMode::Running); }
    Q_INVOKABLE void startRide() { startFree(recording::WorkoutMode::Biking); }
    Q_INVOKABLE void startMockSwim() { startFree(recording::WorkoutMode::MockSwim); }
    // "Create…": the popover closes and the workout creator opens on a new plan.
    Q_INVOKABLE void create();

signals:
    void shownChanged();
    void createRequested();

private:
    void startFree(recording::WorkoutMode mode);

    WorkoutControls& controls_;
    StartConfirmation& confirmation_;
    PlanSection& section_;
    bool shown_ = false;
};
