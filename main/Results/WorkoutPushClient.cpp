/*
 * Sends a workout to the webhook as one JSON POST and sorts the answer into a success text or an
 * error. The token check comes before a request is built, and its refusal is delivered through the
 * event loop, so a caller handles each outcome the same way.
 */
#include "Results/WorkoutPushClient.hpp"

#include <QNetworkAccessManager>
#include <QPointer>

#include "Support/Http.hpp"
#include "Support/Network.hpp"

WorkoutPushClient::WorkoutPushClient(PushConfig config) : WorkoutPushClient(std::move(config), sharedNetwork()) {}

// The session is borrowed, so it has to outlive this client.
WorkoutPushClient::WorkoutPushClient(PushConfig config, QNetworkAccessManager& session)
    : config_(std::move(config)), session_(&session) {}

void WorkoutPushClient::send(const recording::WorkoutPushPayload& payload, QObject* context, Done done) const {
    if (!config_.tokenMayTravel()) {
        // Answered like any other outcome: later, on the session's thread.
        QMetaObject::invokeMethod(
            session_,
            [context = QPointer<QObject>(context), done = std::move(done)] {
                if (context) done(Err{WorkoutPushError{WorkoutPushError::TokenNeedsHttps{}}});
            },
            Qt::QueuedConnection);
        return;
    }
    HttpRequest request("POST", config_.endpoint, {{"Content-Type", "application/json"}},
                        QByteArray::fromStdString(recording::workout_payload_json(payload)));
    request.timeoutMs = timeoutMs;
    if (!config_.token.isEmpty()) request.headers.emplaceBack("Authorization", "Bearer " + config_.token.toUtf8());
    // The callback holds its own copy of the endpoint and nothing of this client, which may be
    // gone when the answer arrives.
    HttpClient(*session_).send(std::move(request), context, [endpoint = config_.endpoint, done](HttpOutcome outcome) {
        if (!outcome) return done(Err{WorkoutPushError{WorkoutPushError::Transport{outcome.error().description}}});
        if (outcome->successful()) return done(successText(endpoint));
        done(Err{WorkoutPushError{WorkoutPushError::Rejected{outcome->status, answerMessage(outcome->body)}}});
    });
}

QString WorkoutPushClient::successText(const QUrl& endpoint) {
    const QString host = endpoint.host();
    return QStringLiteral("Sent to ") + (host.isEmpty() ? endpoint.toString() : host);
}

QString WorkoutPushClient::answerMessage(const QByteArray& body) {
    // The leading `::` picks the HTTP helper's function; without it the name would mean this
    // member itself.
    return ::answerMessage(body).value_or(QStringLiteral("no message"));
}
