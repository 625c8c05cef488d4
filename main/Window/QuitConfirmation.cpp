/*
 * Decides whether a quit needs a question and what each button does to the workout. questionNow
 * reads the workout and account state afresh at each call, and a running workout takes precedence
 * over a finished one. confirm then either answers true at once or passes the texts, the two
 * actions and the answer to ask.
 */
#include "Window/QuitConfirmation.hpp"

#include "Window/WindowTexts.hpp"
#include "Workout/PushFirstTexts.hpp"

QuitConfirmation::QuitConfirmation(WorkoutQuitState& workout, const AccountQuitState* account, QObject* parent)
    : PushFirstQuestion({{}, {}, PushFirstTexts::unpushedFirstButton, PushFirstTexts::quitWithoutPushing}, parent),
      workout_(workout), account_(account) {}

void QuitConfirmation::endWithoutAsking() {
    withdraw();
    if (workout_.workoutRunning()) workout_.stopWorkout();
}

QuitConfirmation::Question QuitConfirmation::questionNow() const {
    if (workout_.workoutRunning()) return Question::WorkoutRunning;
    return finishedWorkoutAtStake(workout_, account_) ? Question::WorkoutUnpushed : Question::None;
}

void QuitConfirmation::confirm(Answer answer) {
    const Question question = questionNow();
    // While a question is open, even None goes on to ask, so a second request is not answered
    // ahead of the first.
    if (question == Question::None && !asking()) {
        answer(true);
        return;
    }
    if (question == Question::WorkoutRunning) {
        ask({{PushFirstTexts::runningMessage, PushFirstTexts::runningInformative, PushFirstTexts::runningFirstButton,
              PushFirstTexts::quitWithoutPushing},
             "app",
             WindowTexts::quitDuringWorkout,
             [this] { workout_.stopWorkout(); },
             [this] { workout_.discardWorkout(); }},
            std::move(answer));
    } else {
        // Also reached for None while a question is open. The first action is null because no
        // workout is running that would have to be stopped.
        ask({{PushFirstTexts::unpushedMessage, PushFirstTexts::unpushedInformative, PushFirstTexts::unpushedFirstButton,
              PushFirstTexts::quitWithoutPushing},
             "app",
             WindowTexts::quitWithFinishedWorkout,
             nullptr,
             [this] { workout_.discardWorkout(); }},
            std::move(answer));
    }
}
