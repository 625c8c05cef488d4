#pragma once
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "Window/QuitConfirmation.hpp"
#include "Support/QuitSeams.hpp"

// The one road out of the application, for the window's close button, Ctrl+Q, the toolbar's Quit key and
// SIGTERM/SIGINT/SIGHUP and the end of the desktop session:
// 1. A request from the user goes through the main window's quit confirmation (once the window has appeared);
//    a "no" keeps the application running. A termination signal never asks: a logout or shutdown cannot wait
//    for an answer (an open question is withdrawn, a running workout stopped and kept).
// 2. When links are up, termination waits for the teardown (ERG stopped, links released) to complete.
// 3. Then `willTerminate` (usage counting records the quit) and `terminate` run, once.
class QuitCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum class State { Running, Asking, TearingDown, Terminated };
    Q_ENUM(State)

    QuitCoordinator(std::function<void()> willTerminate, std::function<void()> terminate, QObject* parent = nullptr);

    // The main window's first appearance hands over its confirmation and the sensor store's teardown; the
    // window clears them when it goes.
    void attachWindow(QuitConfirmation* confirmation, QuitTeardown* teardown);
    void detachWindow();

    // The user asks to quit.
    Q_INVOKABLE void requestQuit();
    // SIGTERM, SIGINT or SIGHUP: quit without asking; a running workout is stopped and kept.
    void terminationSignal(int signalNumber);
    // The session manager asks to save before the desktop session ends: the same, as nobody can answer.
    void sessionEnding();

    State state() const { return state_; }

signals:
    void stateChanged();

private:
    void endWithoutAsking();
    void proceed();
    void finish();
    void setState(State state);

    std::function<void()> willTerminate_;
    std::function<void()> terminate_;
    QPointer<QuitConfirmation> confirmation_;
    QuitTeardown* teardown_ = nullptr;
    State state_ = State::Running;
};
