#pragma once
// Stand-ins for the stores on the quit path.
#include <functional>
#include <optional>

#include "Window/QuitSeams.hpp"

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
};

struct FakeAccount : AccountQuitState {
    bool signedInNow = false;
    std::optional<QString> lastUpload;
    bool signedIn() const override { return signedInNow; }
    std::optional<QString> lastUploadWorkoutId() const override { return lastUpload; }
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
