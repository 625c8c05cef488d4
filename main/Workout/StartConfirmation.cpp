#include "Workout/StartConfirmation.hpp"

#include "Support/AppLog.hpp"
#include "Window/WindowTexts.hpp"

StartConfirmation::StartConfirmation(const WorkoutQuitState& workout, const AccountQuitState* account,
                                     QObject* parent)
    : QObject(parent), workout_(workout), account_(account) {}

void StartConfirmation::request(std::function<void()> start) {
    if (!start) return;
    const bool wasAsking = asking();
    if (!wasAsking && (workout_.workoutRunning() || !finishedWorkoutAtStake(workout_, account_))) {
        start();
        return;
    }
    start_ = std::move(start);
    if (!wasAsking) emit askingChanged();
}

void StartConfirmation::choose(int button) {
    if (!asking()) return;
    std::function<void()> start = std::exchange(start_, nullptr);
    emit askingChanged();
    if (button == 0) {
        emit pushRequested();
    } else if (button == 1) {
        appInfo("workout", WindowTexts::startedWithoutPushing);
        start();
    }
}

QString StartConfirmation::message() const { return WindowTexts::unpushedMessage; }
QString StartConfirmation::informativeText() const { return WindowTexts::startUnpushedInformative; }
QString StartConfirmation::firstButton() const { return WindowTexts::unpushedFirstButton; }
QString StartConfirmation::secondButton() const { return WindowTexts::startWithoutPushing; }
QString StartConfirmation::thirdButton() const { return WindowTexts::cancel; }
