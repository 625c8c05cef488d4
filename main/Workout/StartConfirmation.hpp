#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "Window/QuitSeams.hpp"

// The question before a new workout (a run, a ride, a mock swim or a plan) while the finished one still waits
// unpushed: starting would drop it. The choices are the quit question's: push it first (nothing starts),
// start without pushing, or cancel. With nothing at stake the start runs at once.
class StartConfirmation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString informativeText READ informativeText CONSTANT)
    Q_PROPERTY(QString firstButton READ firstButton CONSTANT)
    Q_PROPERTY(QString secondButton READ secondButton CONSTANT)
    Q_PROPERTY(QString thirdButton READ thirdButton CONSTANT)
public:
    StartConfirmation(const WorkoutQuitState& workout, const AccountQuitState* account, QObject* parent = nullptr);

    // Runs `start` now, or after "Start Without Pushing"; a request made while asking replaces the one waiting.
    void request(std::function<void()> start);
    // The user's choice: 0 push first, 1 start without pushing, anything else cancel.
    Q_INVOKABLE void choose(int button);

    bool asking() const { return static_cast<bool>(start_); }
    QString message() const;
    QString informativeText() const;
    QString firstButton() const;
    QString secondButton() const;
    QString thirdButton() const;

signals:
    void askingChanged();
    // "Push…" was chosen: the window opens the push popover.
    void pushRequested();

private:
    const WorkoutQuitState& workout_;
    const AccountQuitState* account_;
    std::function<void()> start_;
};
