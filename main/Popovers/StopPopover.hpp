#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PlanSection;
class WorkoutControls;

// The stop popover of the "Stop ▾" key: finish the workout, leave the plan, or switch to another plan. Its
// content follows the workout live; it closes itself when the workout ends, since its key then goes.
class StopPopover : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(PlanSection* section READ section CONSTANT)
    Q_PROPERTY(bool showEndPlan READ showEndPlan NOTIFY workoutChanged)
    Q_PROPERTY(QString endPlanTitle READ endPlanTitle NOTIFY workoutChanged)
    Q_PROPERTY(bool showPlanSection READ showPlanSection NOTIFY workoutChanged)
    Q_PROPERTY(QString sectionHeading READ sectionHeading NOTIFY workoutChanged)
public:
    StopPopover(WorkoutControls& controls, PlanSection& section, QObject* parent = nullptr);

    bool shown() const { return shown_; }
    void setShown(bool shown);
    PlanSection* section() { return &section_; }
    bool showEndPlan() const;
    QString endPlanTitle() const;
    bool showPlanSection() const;
    QString sectionHeading() const;

    // The key: the plan files read again, then the popover opens.
    Q_INVOKABLE void open();
    // "Finish workout": the popover closes, then the workout stops.
    Q_INVOKABLE void finish();
    // The end-plan key: the workout goes on without its plan.
    Q_INVOKABLE void endPlan();

signals:
    void shownChanged();
    void workoutChanged();

private:
    WorkoutControls& controls_;
    PlanSection& section_;
    bool shown_ = false;
};
