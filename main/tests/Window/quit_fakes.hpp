#pragma once
// Stand-ins for the stores on the quit path.
#include <QStringList>
#include <functional>
#include <optional>

#include "Account/AccountStatus.hpp"
#include "Workout/PushFirstQuestion.hpp"
#include "Support/QuitSeams.hpp"

struct FakeWorkout : WorkoutQuitState {
    bool running = false;
    std::optional<QString> pending;
    int stops = 0;
    // What stopping leaves behind (a workout too short to push leaves nothing).
    std::optional<QString> pendingAfterStop = QStringLiteral("w-stopped");

    bool workoutRunning() const override { return running; }
    std::optional<QString> pendingWorkoutId() const override { return pending; }
    void stopWorkout() override {
        ++stops;
        running = false;
        pending = pendingAfterStop;
    }
    void discardWorkout() override {
        ++discards;
        pending.reset();
    }
    int discards = 0;
};

struct FakeAccount : AccountStatus {
    bool signedInNow = false;
    bool configured = true;
    QString address;
    std::optional<QString> lastUpload;
    AccountState state() const override {
        if (signedInNow) return AccountState::signedIn;
        return configured ? AccountState::signedOut : AccountState::notConfigured;
    }
    QString email() const override { return address; }
    std::optional<QString> lastUploadWorkoutId() const override { return lastUpload; }
    // Signs in with the address, or out with none, and tells the watchers.
    void signIn(const QString& email) {
        signedInNow = true;
        address = email;
        emit statusChanged();
    }
    void signOut() {
        signedInNow = false;
        address.clear();
        emit statusChanged();
    }
};

struct FakeTeardown : QuitTeardown {
    bool links = false;
    int begun = 0;
    std::function<void()> completion;
    bool needsQuitTeardown() const override { return links; }
    void beginQuitTeardown(std::function<void()> done) override {
        ++begun;
        completion = std::move(done);
    }
    void complete() {
        if (auto done = std::exchange(completion, nullptr)) done();
    }
};

// What a quit or a start would lose: a running workout, a finished one waiting, and what the account took.
struct Stake {
    bool running = false;
    std::optional<QString> pending;
    bool signedIn = false;
    std::optional<QString> lastUpload;
};

// A workout and an account as `stake` describes them.
struct StakeFakes {
    FakeWorkout workout;
    FakeAccount account;
    explicit StakeFakes(const Stake& stake) {
        workout.running = stake.running;
        workout.pending = stake.pending;
        account.signedInNow = stake.signedIn;
        account.lastUpload = stake.lastUpload;
    }
};

// What the question's alert shows: the message, the informative text and the three keys.
inline QStringList wordingOf(const PushFirstQuestion& question) {
    return {question.message(), question.informativeText(), question.firstButton(), question.secondButton(),
            question.thirdButton()};
}
