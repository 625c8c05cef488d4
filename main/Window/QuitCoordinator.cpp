/*
 * Walks a quit through its states, from Running through Asking and TearingDown to Terminated,
 * skipping those not needed. User requests and forced endings meet in proceed, which waits for the
 * teardown or goes straight to finish. The state checks keep late answers and repeated requests
 * from starting a second quit.
 */
#include "Window/QuitCoordinator.hpp"

#include "Support/AppLog.hpp"

QuitCoordinator::QuitCoordinator(std::function<void()> willTerminate, std::function<void()> terminate, QObject* parent)
    : QObject(parent), willTerminate_(std::move(willTerminate)), terminate_(std::move(terminate)) {}

void QuitCoordinator::attachWindow(QuitConfirmation* confirmation, QuitTeardown* teardown) {
    confirmation_ = confirmation;
    teardown_ = teardown;
}

void QuitCoordinator::detachWindow() {
    if (state_ == State::Asking && confirmation_) confirmation_->withdraw();
    confirmation_ = nullptr;
    // A plain pointer, unlike confirmation_, so it does not clear itself: the window must detach
    // before the teardown object is destroyed.
    teardown_ = nullptr;
    if (state_ == State::Asking) setState(State::Running);
}

void QuitCoordinator::requestQuit() {
    if (state_ != State::Running) return;  // already asking or on the way out
    if (!confirmation_) {
        proceed();
        return;
    }
    // Set before confirm, which may answer at once: the callback ignores an answer that arrives in
    // any state but Asking.
    setState(State::Asking);
    confirmation_->confirm([this](bool go) {
        if (state_ != State::Asking) return;
        if (go) {
            proceed();
        } else {
            setState(State::Running);
        }
    });
}

void QuitCoordinator::terminationSignal(int signalNumber) {
    appInfo("app", QStringLiteral("signal %1 received, quitting").arg(signalNumber));
    endWithoutAsking();
}

void QuitCoordinator::sessionEnding() {
    appInfo("app", QStringLiteral("The desktop session is ending, quitting"));
    endWithoutAsking();
}

void QuitCoordinator::endWithoutAsking() {
    if (state_ == State::TearingDown || state_ == State::Terminated) return;
    if (confirmation_) confirmation_->endWithoutAsking();
    proceed();
}

void QuitCoordinator::proceed() {
    if (teardown_ && teardown_->needsQuitTeardown()) {
        setState(State::TearingDown);
        teardown_->beginQuitTeardown([this] {
            // A second completion finds Terminated and does nothing.
            if (state_ == State::TearingDown) finish();
        });
        return;
    }
    finish();
}

void QuitCoordinator::finish() {
    // Set before the callbacks run, so a quit requested from inside them returns early.
    setState(State::Terminated);
    if (willTerminate_) willTerminate_();
    if (terminate_) terminate_();
}

void QuitCoordinator::setState(State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}
