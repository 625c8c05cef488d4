#pragma once
#include <QtQml/qqmlregistration.h>

#include "Workout/PushFirstQuestion.hpp"
#include "Support/QuitSeams.hpp"

// The main window's question before a quit that would lose a workout: while one runs, or while a finished one
// waits unpushed (unless the account already took it). `confirm` answers at once when nothing is at stake;
// otherwise it publishes the question for the window's alert and answers when the user picks a button:
// "Stop & Push…" (or "Push…") stops a running workout and asks for the push, "Quit Without Pushing" lets the
// workout go and goes on.
class QuitConfirmation : public PushFirstQuestion {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
public:
    enum class Question { None, WorkoutRunning, WorkoutUnpushed };

    QuitConfirmation(WorkoutQuitState& workout, const AccountQuitState* account, QObject* parent = nullptr);

    // Which question a quit now raises, if any.
    Question questionNow() const;

    // Answers `answer(true)` to go on quitting or `answer(false)` to stay; at once or after the user's choice.
    // A second request while the question is open waits for the same choice.
    void confirm(Answer answer);
    // The process is told to end (a signal, the end of the desktop session): nobody can answer, so an open
    // question goes and a running workout is stopped, which keeps it as the pending push on disk.
    void endWithoutAsking();

private:
    WorkoutQuitState& workout_;
    const AccountQuitState* account_;
};
