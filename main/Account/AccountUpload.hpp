#pragma once
// The upload of a finished workout and the following of its upload job. The server answers a push with a
// job, which is published as `job` and, while it uploads, polled until it is complete or failed, or at most
// `jobPollLimit` times, after which the status says to look on Strava later. Each push's outcome is handed to
// usage counting. Main thread only.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Account/AccountOperations.hpp"
#include "Account/AccountTiming.hpp"
#include "Support/Scheduler.hpp"
#include "account/api_records.hpp"

class AccountRequests;
class Clock;
namespace recording {
class WorkoutRecording;
}

class AccountUpload final : public QObject {
    Q_OBJECT
public:
    // One push attempt for usage counting: whether it ended well, its code ("complete", "failed",
    // "unreachable", "rejected") and the seconds from the push to the job's end when known.
    using PushResult = std::function<void(bool ok, const QString& code, std::optional<double> seconds)>;

    AccountUpload(AccountRequests& requests, AccountOperations& operations, Scheduler& scheduler, const Clock& clock,
                  const AccountTiming& timing, PushResult pushResult)
        : requests_(requests),
          operations_(operations),
          scheduler_(scheduler),
          clock_(clock),
          timing_(timing),
          pushResult_(std::move(pushResult)) {}

    const std::optional<account::APIJob>& job() const { return job_; }
    // The job is still being polled.
    bool following() const { return jobPoll_.active(); }
    // The workout of the job, if any.
    std::optional<QString> workoutId() const;

    // Uploads the workout and returns at once; reports through the status line and `busy`.
    void push(const std::shared_ptr<recording::WorkoutRecording>& recording);
    // Stops following the job and forgets it; the status keeps its text.
    void forgetJob();

signals:
    void jobChanged();

private:
    // The server's answer to a push: the job to follow, or the push's failure (counted for usage).
    void pushAnswered(const AccountResult<QByteArray>& answer, const AccountOperations::Finish& finish);
    void track(account::APIJob job);
    void pollJob(QString path, int cycle);
    void jobEnded(const account::APIJob& job);
    void followJobEnded();
    void setJob(std::optional<account::APIJob> job);

    AccountRequests& requests_;
    AccountOperations& operations_;
    Scheduler& scheduler_;
    const Clock& clock_;
    const AccountTiming& timing_;
    const PushResult pushResult_;

    std::optional<account::APIJob> job_;
    // The poll of the job being followed: its next cycle's wait, and a count that moves on whenever the
    // following ends, so that an answer to a poll of a job no longer followed changes nothing.
    ScheduledTask jobPoll_;
    quint64 jobFollow_ = 0;
    std::optional<double> pushStartedAt_;  // monotonic seconds
};
