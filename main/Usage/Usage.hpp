#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "recording/workout_mode.hpp"
#include "usage/labels.hpp"
#include "usage/usage_context.hpp"

namespace usage {
class UsageLog;
}

// The opt-in usage counter. Places all over the application tell it small facts; it forwards them to the
// core's usage log, and adds the consent ("shareUsageData"), the install id, the pending file that carries
// unsent counts to the next launch and the hourly sending. Nothing is written or sent unless sharing is on;
// the four workout-shape facts are forwarded always, so that turning sharing on mid-workout still describes
// that workout. Main thread, except `problem`, which any thread may call.
class Usage : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    // Sends one batch body; calls `done` on the main thread with nothing on success or the error's text.
    using Done = std::function<void(std::optional<QString> error)>;
    using Uploader = std::function<void(const QByteArray& body, Done done)>;

    static const SettingKey<bool> enabledKey;    // "shareUsageData"
    static const QString installIdKey;           // "usageInstallId"
    static const QString lastVersionKey;         // "usageLastVersion"
    static const QString pendingFileName;        // "usage-pending.json"
    static constexpr double firstSendSeconds = 120.0;
    static constexpr double sendIntervalSeconds = 3600.0;

    struct Environment {
        QString configFolder;
        QString version;
        QString os;
        QString cpu;
    };

    Usage(Settings& settings, Scheduler& scheduler, Environment environment, QObject* parent = nullptr);
    ~Usage() override;

    // The process's usage service, on the standard settings and the main scheduler. Made on first use, which
    // must be on the main thread (the application makes it before the session log starts).
    static Usage& shared();

    // Who sends a batch (the account store). Without one, sending does nothing.
    void setUploader(Uploader uploader) { uploader_ = std::move(uploader); }

    bool enabled() const { return enabled_.load(std::memory_order_relaxed); }
    void setEnabled(bool on);
    void start();
    void send();
    // The application quits. A finished workout still waiting to be pushed counts as unpushed, unless it is
    // kept for the next launch (`pendingWorkoutKept`).
    void quitting(bool pendingWorkoutKept = false);

    void panelOpen(usage::UsagePanel panel, double seconds);
    void workoutStarted();
    void overlay(bool on);
    void ergWritten();
    void gearingWritten();
    void workoutEnded(recording::WorkoutMode mode, bool plan, bool stepChime, double seconds);
    void workoutOutcome(usage::UsageOutcome outcome);
    void pushResult(bool ok, const QString& code, std::optional<double> seconds);
    // Any thread. Counts one warning or error logged under `target` (never under "usage").
    void problem(std::string_view target, bool error);
    void landscapeMinute(quint32 frames, quint32 over20ms, quint32 over33ms);
    void onboarding(const QString& furthest, bool finished);

    QString pendingFilePath() const;
    const usage::UsageLog& log() const { return *log_; }

signals:
    void enabledChanged();

private:
    std::optional<usage::UsageContext> context() const;
    void save();

    Settings& settings_;
    Scheduler& scheduler_;
    const Environment environment_;
    const std::shared_ptr<usage::UsageLog> log_;
    // The consent as last stored, readable from any thread without the main-thread settings object.
    std::atomic<bool> enabled_;
    Uploader uploader_;
    ScheduledTask sendTimer_;
    ScheduledTask firstSend_;
};
