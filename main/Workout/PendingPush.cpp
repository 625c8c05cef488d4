/*
 * Holds one stopped recording until a push succeeds or something replaces or drops it. A push
 * loads the configuration, marks the recording as in flight and sends its payload; the answer
 * comes back with that same recording, which decides whether it may still touch the status and the
 * pending slot.
 */
#include "Workout/PendingPush.hpp"

#include <utility>

#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"

PendingPush::PendingPush(QObject* parent)
    : PendingPush([] { return PushConfig::load(); }, [](const PushConfig& c) { return WorkoutPushClient(c); }, parent) {}

PendingPush::PendingPush(LoadConfig load, MakeClient make, QObject* parent)
    : QObject(parent), load_(std::move(load)), make_(std::move(make)) {}

void PendingPush::setReady(Recording recording, std::int64_t lostSeconds) {
    // Set before setPending, whose pendingChanged may lead a listener to read it.
    lostSeconds_ = lostSeconds;
    setPending(std::move(recording));
    setStatus(QStringLiteral("Ready to push"));
}

void PendingPush::clearForStart() {
    setPending(nullptr);
    setStatus(QString());
}

void PendingPush::discard() {
    setPending(nullptr);
    setStatus(QString());
}

void PendingPush::push() {
    if (!pending_) return;
    if (inFlight_ == pending_.get()) return;  // already on its way
    const std::optional<PushConfig> config = load_();
    if (!config) {
        setStatus(WorkoutPushError{WorkoutPushError::NotConfigured{}}.description());
        return;
    }
    const recording::WorkoutPushPayload payload = pending_->payload();
    setStatus(QStringLiteral("Sending %1 samples…").arg(payload.samples.size()));
    inFlight_ = pending_.get();
    // The captured pointer keeps the recording alive until the answer, even if it is dropped
    // meanwhile, so inFlight_ cannot match a new recording at a reused address.
    make_(*config).send(payload, this, [this, sent = pending_](WorkoutPushClient::Outcome outcome) {
        answered(sent, std::move(outcome));
    });
}

void PendingPush::answered(const Recording& sent, WorkoutPushClient::Outcome outcome) {
    // A later push may have taken over inFlight_, and an older answer must not clear that mark.
    if (inFlight_ == sent.get()) inFlight_ = nullptr;
    if (!outcome) logPushFailure(outcome.error());
    // A newer workout waits: this answer is about one the athlete has moved on from.
    if (pending_ && pending_ != sent) return;
    if (outcome) {
        setStatus(*outcome);
        setPending(nullptr);
    } else {
        setStatus(outcome.error().description());
    }
}

void PendingPush::setPending(Recording recording) {
    if (recording == pending_) return;
    if (!recording) lostSeconds_ = 0;
    // pending_ already has its new value when the callback and the signal run, while the local
    // copy keeps the old recording alive for them.
    const Recording released = std::exchange(pending_, std::move(recording));
    if (released && released_) released_(released);
    emit pendingChanged();
}

void PendingPush::setStatus(const QString& status) {
    if (status == status_) return;
    status_ = status;
    if (!status_.isEmpty()) appInfo("push", cleanOutsideText(status_));
    emit statusChanged();
}
