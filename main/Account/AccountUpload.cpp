/*
 * Sends a finished workout, then polls the job the server made of it until there is an outcome.
 * The operation begun by push finishes as soon as a job comes back; the polling runs outside it
 * and reports through setStatus. Each cycle is scheduled from the answer to the one before, so
 * cycles of one job do not overlap. Cancelling jobPoll_ does not take back a request already sent,
 * which is why every start or end of a following also raises jobFollow_.
 */
#include "Account/AccountUpload.hpp"

#include "Account/AccountRequests.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/AnswerReading.hpp"
#include "Support/Clock.hpp"
#include "Support/Http.hpp"
#include "recording/workout_payload.hpp"
#include "recording/workout_recording.hpp"

using Finish = AccountOperations::Finish;

std::optional<QString> AccountUpload::workoutId() const {
    if (!job_) return std::nullopt;
    return QString::fromStdString(job_->workout_id);
}

void AccountUpload::push(const std::shared_ptr<recording::WorkoutRecording>& recording) {
    if (!recording) return;
    // The payload is taken and written out before the operation runs, so the body and the sample
    // count in the status text describe the same moment.
    const recording::WorkoutPushPayload payload = recording->payload();
    pushStartedAt_ = clock_.monotonicSeconds();
    QByteArray body = QByteArray::fromStdString(recording::workout_payload_json(payload));
    operations_.run(AccountTexts::sendingSamples(static_cast<qsizetype>(payload.samples.size())),
                    [this, body = std::move(body)](Finish finish) {
                        requests_.send("POST", QStringLiteral("api/workouts"), body, true,
                                       [this, finish](AccountResult<QByteArray> answer) { pushAnswered(answer, finish); });
                    });
}

void AccountUpload::pushAnswered(const AccountResult<QByteArray>& answer, const Finish& finish) {
    // Counts the failed push before finishing the operation, without a duration. Only a transport
    // error is "unreachable"; any other kind is "rejected".
    const auto fail = [this, &finish](const AccountError& error) {
        const bool unreachable = error.kind == AccountError::Kind::Transport;
        if (pushResult_) {
            pushResult_(false, unreachable ? QStringLiteral("unreachable") : QStringLiteral("rejected"), std::nullopt);
        }
        finish(Err{error});
    };
    if (!answer) return fail(answer.error());
    auto job = account::read_job_envelope(answerBytes(*answer));
    if (!job) return fail(unreadableAnswer(job.error().description));
    // Read before the job is moved into track, since the value is still needed for the closing
    // text.
    const bool uploading = job->is_uploading();
    track(std::move(job).value());
    finish(uploading ? AccountTexts::uploading : AccountTexts::sent);
}

void AccountUpload::forgetJob() {
    jobPoll_.cancel();
    ++jobFollow_;
    setJob(std::nullopt);
}

void AccountUpload::track(account::APIJob job) {
    jobPoll_.cancel();
    ++jobFollow_;
    const bool uploading = job.is_uploading();
    // The path is also built before the move below, which gives the job away.
    const QString path = QStringLiteral("api/workouts/") + pathSegment(QString::fromStdString(job.id));
    setJob(std::move(job));
    if (uploading) pollJob(path, 1);
}

// One cycle of the poll: wait, ask for the job, and either end or go on to the next cycle. A failed request or
// an answer that cannot be read goes on silently. The last cycle that sees the job still uploading gives up.
void AccountUpload::pollJob(QString path, int cycle) {
    const quint64 follow = jobFollow_;
    jobPoll_ = scheduler_.after(timing_.jobPollSeconds, [this, path, cycle, follow] {
        requests_.send("GET", path, std::nullopt, true, [this, path, cycle, follow](AccountResult<QByteArray> answer) {
            if (follow != jobFollow_) return;  // forgotten, replaced or signed out meanwhile
            if (answer) {
                const auto polled = account::read_job_poll(answerBytes(*answer));
                // The answer may be readable and still hold no job; both cases leave the shown job
                // alone and go on to the next cycle.
                if (polled && polled->has_value()) {
                    const account::APIJob job = **polled;
                    setJob(job);
                    if (job.status == "complete" || job.status == "failed") return jobEnded(job);
                }
            }
            // Cycles count from 1, so a limit of 60 gives up after the 60th answer; at 3 s a wait
            // that is at least 180 s.
            if (cycle >= timing_.jobPollLimit) {
                followJobEnded();
                return operations_.setStatus(AccountTexts::stillProcessing);
            }
            pollJob(path, cycle + 1);
        });
    });
}

// The job is no longer polled: one still uploading shows no progress from now on.
void AccountUpload::followJobEnded() {
    jobPoll_.cancel();
    ++jobFollow_;
    // setJob signals only when the record differs, so a job left uploading needs its own signal
    // that the following has ended.
    if (job_ && job_->is_uploading()) emit jobChanged();
}

void AccountUpload::jobEnded(const account::APIJob& job) {
    followJobEnded();
    const bool complete = job.status == "complete";
    std::optional<double> seconds;
    // A push at 100 s whose end is seen at 130.5 s gives 30.5 s, including the wait before the
    // poll that saw it.
    if (pushStartedAt_) seconds = clock_.monotonicSeconds() - *pushStartedAt_;
    if (pushResult_) pushResult_(complete, QString::fromStdString(job.status), seconds);
    operations_.setStatus(complete ? AccountTexts::onStrava
                                   : AccountTexts::stravaRefused(QString::fromStdString(job.error)));
}

void AccountUpload::setJob(std::optional<account::APIJob> job) {
    // Polls that bring an unchanged job emit nothing.
    if (job_ == job) return;
    job_ = std::move(job);
    emit jobChanged();
}
