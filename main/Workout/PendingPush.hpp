#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Results/PushConfig.hpp"
#include "Results/WorkoutPushClient.hpp"
#include "recording/workout_recording.hpp"

// The stopped workout that waits to be uploaded, and the upload status line. Pushing sends it to the webhook;
// a success forgets it, a failure keeps it so that pushing again retries the same recording. An answer that
// arrives after a newer workout became pending leaves the newer one and its "Ready to push" alone, and a
// second push of a recording whose push is still on its way is ignored.
class PendingPush : public QObject {
    Q_OBJECT
public:
    using Recording = std::shared_ptr<recording::WorkoutRecording>;
    using LoadConfig = std::function<std::optional<PushConfig>()>;
    using MakeClient = std::function<WorkoutPushClient(const PushConfig&)>;

    // The configuration is loaded afresh at every push; the client is made from it (the shared HTTP session
    // unless a test hands its own).
    explicit PendingPush(QObject* parent = nullptr);
    PendingPush(LoadConfig load, MakeClient make, QObject* parent = nullptr);

    const Recording& pending() const { return pending_; }
    const QString& status() const { return status_; }
    bool sending() const { return inFlight_ != nullptr; }

    // A workout stopped with something worth uploading, or was restored from its journal at launch with
    // `lostSeconds` of it that could not be read.
    void setReady(Recording recording, std::int64_t lostSeconds = 0);
    std::int64_t lostSeconds() const { return lostSeconds_; }
    // A new workout starts: the pending workout is dropped and the status emptied (a push on its way still
    // reports, unless a newer workout is pending by then).
    void clearForStart();
    void discard();
    void push();
    // `released` runs with each recording that stops being the pending push (pushed, discarded, replaced).
    void onReleased(std::function<void(const Recording&)> released) { released_ = std::move(released); }

signals:
    void pendingChanged();
    void statusChanged();

private:
    void setStatus(const QString& status);
    void setPending(Recording recording);
    void answered(const Recording& sent, WorkoutPushClient::Outcome outcome);

    LoadConfig load_;
    MakeClient make_;
    Recording pending_;
    std::int64_t lostSeconds_ = 0;
    std::function<void(const Recording&)> released_;
    const recording::WorkoutRecording* inFlight_ = nullptr;  // the recording whose push is on its way
    QString status_;
};
