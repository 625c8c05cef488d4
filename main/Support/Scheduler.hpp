#pragma once
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class ManualClock;

// Work that runs later on the main thread. Tasks posted or due at the same moment run in the order given.
// `after` and `every` answer a ScheduledTask; the work stops when it is cancelled or destroyed, so an owner
// that keeps the handle as a member can never be called after it is gone.
class ScheduledTask {
public:
    ScheduledTask() = default;
    explicit ScheduledTask(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ScheduledTask(ScheduledTask&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    ScheduledTask& operator=(ScheduledTask&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    ScheduledTask(const ScheduledTask&) = delete;
    ScheduledTask& operator=(const ScheduledTask&) = delete;
    ~ScheduledTask() { cancel(); }

    bool active() const { return static_cast<bool>(cancel_); }
    void cancel() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

class Scheduler {
public:
    using Task = std::function<void()>;
    virtual ~Scheduler() = default;
    // Runs the task on the main thread soon, after the tasks posted before it. Safe from any thread.
    virtual void post(Task task) = 0;
    // Runs the task once, `seconds` from now. Main thread only.
    [[nodiscard]] virtual ScheduledTask after(double seconds, Task task) = 0;
    // Runs the task every `seconds`, first `seconds` from now. Main thread only.
    [[nodiscard]] virtual ScheduledTask every(double seconds, Task task) = 0;
};

// The scheduler of the running application: Qt's event loop and timers on the main thread.
class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(QObject* context);
    void post(Task task) override;
    ScheduledTask after(double seconds, Task task) override;
    ScheduledTask every(double seconds, Task task) override;

private:
    ScheduledTask start(double seconds, bool repeat, Task task);
    QPointer<QObject> context_;
};

// The process's scheduler; made on first use, bound to the application object.
Scheduler& mainScheduler();

// Virtual time for tests: nothing runs until the test advances the clock; then every task that falls due runs
// in the order of its due time (ties in the order scheduled), with the clock set to that time.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock& clock);
    ~ManualScheduler() override;

    void post(Task task) override;
    ScheduledTask after(double seconds, Task task) override;
    ScheduledTask every(double seconds, Task task) override;

    // Moves the clock forward by `seconds`, running what falls due on the way.
    void advance(double seconds);
    // Runs what is due now (posted work included) without moving the clock.
    void runDue() { advance(0.0); }
    // Entries still waiting (cancelled ones excluded).
    std::size_t pending() const;

private:
    struct Entry;
    ScheduledTask add(double delay, double interval, Task task);
    std::shared_ptr<Entry> addEntry(double delay, double interval, Task task);
    ManualClock& clock_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::uint64_t nextSequence_ = 0;
};
