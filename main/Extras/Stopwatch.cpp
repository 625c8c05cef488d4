/*
 * Adds the finished runs to the monotonic time since runStart_, whose presence also marks the
 * watch as running. Ticks only renew the text and add nothing to the count, so a late tick loses
 * no time.
 */
#include "Extras/Stopwatch.hpp"

#include "Extras/StopwatchText.hpp"
#include "Support/Clock.hpp"

Stopwatch::Stopwatch(const Clock& clock, Scheduler& scheduler, QObject* parent)
    : QObject(parent), clock_(clock), scheduler_(scheduler), text_(formatStopwatch(0)) {}

double Stopwatch::elapsed() const {
    return accumulated_ + (runStart_ ? clock_.monotonicSeconds() - *runStart_ : 0.0);
}

void Stopwatch::toggle() {
    if (!runStart_) {
        runStart_ = clock_.monotonicSeconds();
        tick_ = scheduler_.every(tickSeconds, [this] { refresh(); });
    } else {
        accumulated_ += clock_.monotonicSeconds() - *runStart_;
        runStart_.reset();
        tick_.cancel();
    }
    // Shows the exact time at the stop, which may be later than the last tick's.
    refresh();
    emit runningChanged();
}

void Stopwatch::reset() {
    const bool wasRunning = running();
    runStart_.reset();
    tick_.cancel();
    accumulated_ = 0.0;
    refresh();
    if (wasRunning) emit runningChanged();
}

void Stopwatch::refresh() {
    QString next = formatStopwatch(elapsed());
    if (next == text_) return;
    text_ = std::move(next);
    emit textChanged();
}
