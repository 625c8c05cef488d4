#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Popovers/ExtrasPopover.hpp"
#include "Popovers/PlanSection.hpp"
#include "Popovers/RemovedPopover.hpp"
#include "Popovers/StopPopover.hpp"
#include "Popovers/WorkoutPopover.hpp"
#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorWindow.hpp"

class AccountQuitState;
class ExtrasStore;
class LayoutStore;
class Settings;
class WorkoutControls;
class WorkoutQuitState;

// The popovers of the toolbar's workout, stop, removed-panels and extras keys, made once by the main window
// with the plan section they share and the question asked before starting over an unpushed workout (the
// creator's window asks its own; pushing first from either opens the push popover alike).
class ToolbarPopovers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool workoutActive READ workoutActive NOTIFY workoutActiveChanged)
    Q_PROPERTY(WorkoutPopover* workout READ workout CONSTANT)
    Q_PROPERTY(StopPopover* stop READ stop CONSTANT)
    Q_PROPERTY(RemovedPopover* removed READ removed CONSTANT)
    Q_PROPERTY(ExtrasPopover* extras READ extras CONSTANT)
    Q_PROPERTY(StartConfirmation* startConfirmation READ startConfirmation CONSTANT)
    // The workout creator, opened by "Create…" and by a plan's edit key.
    Q_PROPERTY(CreatorWindow* creator READ creator CONSTANT)
public:
    struct Dependencies {
        WorkoutControls& controls;
        const WorkoutQuitState& workout;
        const AccountQuitState* account;
        Settings& settings;
        LayoutStore& layout;
        ExtrasStore& extras;
    };

    explicit ToolbarPopovers(Dependencies dependencies, QObject* parent = nullptr);

    bool workoutActive() const;
    WorkoutPopover* workout() { return &workout_; }
    StopPopover* stop() { return &stop_; }
    RemovedPopover* removed() { return &removed_; }
    ExtrasPopover* extras() { return &extras_; }
    StartConfirmation* startConfirmation() { return &confirmation_; }
    PlanSection& section() { return section_; }
    CreatorWindow* creator() { return &creator_; }

signals:
    void workoutActiveChanged();

private:
    WorkoutControls& controls_;
    bool workoutActive_;
    StartConfirmation confirmation_;
    // The creator asks its own, over its own window.
    StartConfirmation creatorConfirmation_;
    PlanSection section_;
    WorkoutPopover workout_;
    StopPopover stop_;
    RemovedPopover removed_;
    ExtrasPopover extras_;
    CreatorWindow creator_;
};
