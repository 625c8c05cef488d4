#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "Support/Scheduler.hpp"

class Clock;

// The stopwatch panel's count, which lives only while the panel is shown: the time of the runs so far and the
// start of the current run. It counts on the monotonic clock, so setting the computer's clock never moves it.
// While it runs, the text is refreshed 30 times a second and announced only when it changed; stopped, nothing
// ticks. Main thread only.
class Stopwatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made for the stopwatch panel by the main window")
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr double tickSeconds = 1.0 / 30.0;

    Stopwatch(const Clock& clock, Scheduler& scheduler, QObject* parent = nullptr);

    bool running() const { return runStart_.has_value(); }
    QString text() const { return text_; }
    double elapsed() const;

    // Starts, or stops keeping the time so far.
    Q_INVOKABLE void toggle();
    // Stops and returns to zero.
    Q_INVOKABLE void reset();

signals:
    void runningChanged();
    void textChanged();

private:
    void refresh();

    const Clock& clock_;
    Scheduler& scheduler_;
    double accumulated_ = 0.0;
    std::optional<double> runStart_;
    QString text_;
    ScheduledTask tick_;
};
