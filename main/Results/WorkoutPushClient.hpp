#pragma once
#include <QObject>
#include <QString>
#include <functional>

#include "Results/PushConfig.hpp"
#include "Results/WorkoutPushError.hpp"
#include "Support/Http.hpp"
#include "recording/workout_payload.hpp"
#include "util/result.hpp"

class QNetworkAccessManager;

// Posts a finished workout's payload JSON to the configured webhook through the application's HTTP helper.
// Success is "Sent to " + the endpoint's host (its whole address when it has none); any other answer is
// `WorkoutPushError::Rejected` with the status and the answer's JSON "message". Only redirects that keep the
// POST and its body (307, 308) to the same origin are followed, so the token never travels elsewhere and a POST
// never silently turns into a GET. A token set
// for a plain-http endpoint on another machine is never sent (`PushConfig::tokenMayTravel`).
class WorkoutPushClient {
public:
    using Outcome = Result<QString, WorkoutPushError>;
    using Done = std::function<void(Outcome)>;

    static constexpr int timeoutMs = 60'000;
    static constexpr int maxRedirects = HttpClient::maxRedirects;

    explicit WorkoutPushClient(PushConfig config);
    WorkoutPushClient(PushConfig config, QNetworkAccessManager& session);

    const PushConfig& config() const { return config_; }

    // Starts the post and returns at once. `done` runs once on the session's thread when the answer is in,
    // unless `context` is gone by then.
    void send(const recording::WorkoutPushPayload& payload, QObject* context, Done done) const;

    // The text of a successful push to `endpoint`.
    static QString successText(const QUrl& endpoint);
    // The "message" text of an answer body, or "no message".
    static QString answerMessage(const QByteArray& body);

private:
    PushConfig config_;
    QNetworkAccessManager* session_;
};
