/*
 * Runs a requested start at once, or hands it to the base class's question as a callback that runs
 * it only when the answer is to go on.
 */
#include "Workout/StartConfirmation.hpp"

#include "Workout/PushFirstTexts.hpp"

namespace {
const PushFirstQuestion::Wording& startWording() {
    static const PushFirstQuestion::Wording wording{PushFirstTexts::unpushedMessage, PushFirstTexts::startUnpushedInformative,
                                                    PushFirstTexts::unpushedFirstButton, PushFirstTexts::startWithoutPushing};
    return wording;
}
}  // namespace

StartConfirmation::StartConfirmation(const WorkoutQuitState& workout, const AccountQuitState* account,
                                     QObject* parent)
    : PushFirstQuestion(startWording(), parent), workout_(workout), account_(account) {}

void StartConfirmation::request(std::function<void()> start) {
    if (!start) return;
    // While a question is open this shortcut is skipped, so that a second request goes through
    // `ask` and never starts beside the one waiting.
    if (!asking() && (workout_.workoutRunning() || !finishedWorkoutAtStake(workout_, account_))) {
        start();
        return;
    }
    ask({startWording(), "workout", PushFirstTexts::startedWithoutPushing, nullptr, nullptr},
        [start = std::move(start)](bool goOn) {
            if (goOn) start();
        });
}
