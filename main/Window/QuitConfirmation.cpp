#include "Window/QuitConfirmation.hpp"

#include "Support/AppLog.hpp"
#include "Window/WindowTexts.hpp"

QuitConfirmation::QuitConfirmation(WorkoutQuitState& workout, const AccountQuitState* account, QObject* parent)
    : QObject(parent), workout_(workout), account_(account) {}

QuitConfirmation::Question QuitConfirmation::questionNow() const {
    if (workout_.workoutRunning()) return Question::WorkoutRunning;
    return finishedWorkoutAtStake(workout_, account_) ? Question::WorkoutUnpushed : Question::None;
}

void QuitConfirmation::confirm(Answer answer) {
    if (asking()) {
        // A second quit request while the alert is open: the first one answers for both.
        answer_ = std::move(answer);
        return;
    }
    const Question question = questionNow();
    if (question == Question::None) {
        answer(true);
        return;
    }
    answer_ = std::move(answer);
    setQuestion(question);
}

void QuitConfirmation::choose(int button) {
    if (!asking()) return;
    const Question question = question_;
    Answer answer = std::exchange(answer_, nullptr);
    setQuestion(Question::None);
    bool proceed = false;
    if (button == 0) {
        if (question == Question::WorkoutRunning) workout_.stopWorkout();
        emit pushRequested();
    } else if (button == 1) {
        appInfo("app", question == Question::WorkoutRunning ? WindowTexts::quitDuringWorkout
                                                            : WindowTexts::quitWithFinishedWorkout);
        proceed = true;
    }
    if (answer) answer(proceed);
}

void QuitConfirmation::withdraw() {
    answer_ = nullptr;
    setQuestion(Question::None);
}

void QuitConfirmation::setQuestion(Question question) {
    if (question == question_) return;
    question_ = question;
    emit questionChanged();
}

QString QuitConfirmation::message() const {
    switch (question_) {
    case Question::WorkoutRunning: return WindowTexts::runningMessage;
    case Question::WorkoutUnpushed: return WindowTexts::unpushedMessage;
    case Question::None: break;
    }
    return {};
}

QString QuitConfirmation::informativeText() const {
    switch (question_) {
    case Question::WorkoutRunning: return WindowTexts::runningInformative;
    case Question::WorkoutUnpushed: return WindowTexts::unpushedInformative;
    case Question::None: break;
    }
    return {};
}

QString QuitConfirmation::firstButton() const {
    return question_ == Question::WorkoutRunning ? WindowTexts::runningFirstButton : WindowTexts::unpushedFirstButton;
}

QString QuitConfirmation::secondButton() const { return WindowTexts::quitWithoutPushing; }

QString QuitConfirmation::thirdButton() const { return WindowTexts::cancel; }
