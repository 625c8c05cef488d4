#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "Window/QuitSeams.hpp"

// The main window's question before a quit that would lose a workout: while one runs, or while a finished one
// waits unpushed (unless the account already took it). `confirm` answers at once when nothing is at stake;
// otherwise it publishes the question for the window's alert and answers when the user picks a button.
class QuitConfirmation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool asking READ asking NOTIFY questionChanged)
    Q_PROPERTY(QString message READ message NOTIFY questionChanged)
    Q_PROPERTY(QString informativeText READ informativeText NOTIFY questionChanged)
    Q_PROPERTY(QString firstButton READ firstButton NOTIFY questionChanged)
    Q_PROPERTY(QString secondButton READ secondButton CONSTANT)
    Q_PROPERTY(QString thirdButton READ thirdButton CONSTANT)
public:
    enum class Question { None, WorkoutRunning, WorkoutUnpushed };
    using Answer = std::function<void(bool proceed)>;

    QuitConfirmation(WorkoutQuitState& workout, const AccountQuitState* account, QObject* parent = nullptr);

    // Which question a quit now raises, if any.
    Question questionNow() const;

    // Answers `answer(true)` to go on quitting or `answer(false)` to stay; at once or after the user's choice.
    void confirm(Answer answer);
    // The user's choice in the alert: 0 the first button, 1 "Quit Without Pushing", anything else Cancel.
    Q_INVOKABLE void choose(int button);
    // Withdraws an open question without an answer (the process is ending anyway).
    void withdraw();

    bool asking() const { return question_ != Question::None; }
    Question question() const { return question_; }
    QString message() const;
    QString informativeText() const;
    QString firstButton() const;
    QString secondButton() const;
    QString thirdButton() const;

signals:
    void questionChanged();
    // "Stop & Push…" or "Push…" was chosen: the window leaves overlay mode and opens the push popover when a
    // pending push is there.
    void pushRequested();

private:
    void setQuestion(Question question);

    WorkoutQuitState& workout_;
    const AccountQuitState* account_;
    Question question_ = Question::None;
    Answer answer_;
};
