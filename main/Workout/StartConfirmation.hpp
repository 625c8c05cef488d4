#pragma once
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "Workout/PushFirstQuestion.hpp"
#include "Support/QuitSeams.hpp"

// The question before a new workout (a run, a ride, a mock swim or a plan) while the finished one still waits
// unpushed: starting would drop it. The choices are the quit question's: push it first (nothing starts),
// start without pushing, or cancel. With nothing at stake the start runs at once.
class StartConfirmation : public PushFirstQuestion {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
public:
    StartConfirmation(const WorkoutQuitState& workout, const AccountQuitState* account, QObject* parent = nullptr);

    // Runs `start` now, or after "Start Without Pushing"; a request made while asking replaces the one waiting.
    void request(std::function<void()> start);

private:
    const WorkoutQuitState& workout_;
    const AccountQuitState* account_;
};
