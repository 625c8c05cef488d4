/*
 * Runs tasks later, either on Qt's event loop or on a clock moved by hand. `QtScheduler` turns
 * each delayed task into a `QTimer` owned by the context object, while `ManualScheduler` keeps
 * entries in a list that `advance` works through by due time. In both, the returned handle refers
 * weakly to the work, so cancelling after the work is gone does nothing.
 */
#include "Support/Scheduler.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

#include "Support/Clock.hpp"
#include "util/rounding.hpp"

QtScheduler::QtScheduler(QObject* context) : context_(context) {}

void QtScheduler::post(Task task) {
    if (!context_) return;
    // Queued even when called on the context's own thread, so the task never runs inside `post`.
    QMetaObject::invokeMethod(context_.data(), std::move(task), Qt::QueuedConnection);
}

ScheduledTask QtScheduler::after(double seconds, Task task) { return start(seconds, false, std::move(task)); }

ScheduledTask QtScheduler::every(double seconds, Task task) { return start(seconds, true, std::move(task)); }

ScheduledTask QtScheduler::start(double seconds, bool repeat, Task task) {
    if (!context_) return {};
    auto* timer = new QTimer(context_.data());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(!repeat);
    // Rounded to whole milliseconds; a negative delay becomes 0.
    timer->setInterval(std::max(0, rounding::to_int<int>(seconds * 1000.0)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, task = std::move(task)] {
        // Deletion is deferred, so the timer and the task stored in its connection outlive the
        // call below.
        if (!repeat) timer->deleteLater();
        task();
    });
    timer->start();
    return ScheduledTask([guard = QPointer<QTimer>(timer)] {
        if (!guard) return;
        guard->stop();
        guard->deleteLater();
    });
}

Scheduler& mainScheduler() {
    static QtScheduler scheduler(QCoreApplication::instance());
    return scheduler;
}

struct ManualScheduler::Entry {
    double due = 0.0;
    double interval = 0.0;  // 0: runs once
    std::uint64_t sequence = 0;
    Task task;
    bool cancelled = false;
};

ManualScheduler::ManualScheduler(ManualClock& clock) : clock_(clock) {}

ManualScheduler::~ManualScheduler() {
    for (auto& entry : entries_) entry->cancelled = true;
}

void ManualScheduler::post(Task task) { addEntry(0.0, 0.0, std::move(task)); }

ScheduledTask ManualScheduler::after(double seconds, Task task) { return add(std::max(0.0, seconds), 0.0, std::move(task)); }

ScheduledTask ManualScheduler::every(double seconds, Task task) {
    // An interval of 0 would mark the entry as running once, and a tiny one would keep `advance`
    // looping, so repeats are at least 1 ms apart: `every(0, …)` is due now, then every 0.001 s.
    return add(std::max(0.0, seconds), std::max(seconds, 1e-3), std::move(task));
}

ScheduledTask ManualScheduler::add(double delay, double interval, Task task) {
    auto entry = addEntry(delay, interval, std::move(task));
    return ScheduledTask([weak = std::weak_ptr<Entry>(entry)] {
        if (auto alive = weak.lock()) alive->cancelled = true;
    });
}

std::shared_ptr<ManualScheduler::Entry> ManualScheduler::addEntry(double delay, double interval, Task task) {
    auto entry = std::make_shared<Entry>();
    entry->due = clock_.monotonicSeconds() + delay;
    entry->interval = interval;
    entry->sequence = nextSequence_++;
    entry->task = std::move(task);
    entries_.push_back(entry);
    return entry;
}

// Picks the earliest entry afresh on each pass, so work that a task adds within the span still
// runs in this call. With `every(2, …)` at time 0, `advance(5)` runs the task at 2 and 4 and
// leaves the clock at 5.
void ManualScheduler::advance(double seconds) {
    const double end = clock_.monotonicSeconds() + std::max(0.0, seconds);
    for (;;) {
        std::erase_if(entries_, [](const auto& entry) { return entry->cancelled; });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == entries_.end() || (*next)->due > end) break;
        // A copy of the pointer, since the task may add entries and so move the list's storage.
        std::shared_ptr<Entry> entry = *next;
        if (entry->due > clock_.monotonicSeconds()) clock_.advance(entry->due - clock_.monotonicSeconds());
        if (entry->interval > 0.0) {
            // Counted from the due time, not from the clock, so repeats do not drift. The new
            // sequence number puts the repeat behind entries already waiting for that same moment.
            entry->due += entry->interval;
            entry->sequence = nextSequence_++;
        } else {
            // Marked before the task runs, so `pending` called from inside it no longer counts
            // this entry.
            entry->cancelled = true;
        }
        Task task = entry->task;  // the task may cancel its own entry
        task();
    }
    if (end > clock_.monotonicSeconds()) clock_.advance(end - clock_.monotonicSeconds());
}

// Cancelled entries stay in the list until the next pass of `advance`, so its size would count too
// many.
std::size_t ManualScheduler::pending() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& entry) { return !entry->cancelled; }));
}
