#include "Results/WorkoutPushClient.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

#include "Support/Network.hpp"
#include "json/strict_reader.hpp"

namespace {

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

// One push on its way, possibly through a few redirects.
struct PushAttempt : std::enable_shared_from_this<PushAttempt> {
    PushConfig config;
    QByteArray body;
    QNetworkAccessManager* session = nullptr;
    QPointer<QObject> context;
    WorkoutPushClient::Done done;
    int redirects = 0;

    void post(const QUrl& url) {
        QNetworkRequest request(url);
        request.setTransferTimeout(WorkoutPushClient::timeoutMs);
        // Redirects are decided here, on the finished answer, so none is followed behind our back.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!config.token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + config.token.toUtf8());
        QNetworkReply* reply = session->post(request, body);
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [self = shared_from_this(), reply, url] { self->answered(reply, url); });
    }

    void answered(QNetworkReply* reply, const QUrl& url) {
        reply->deleteLater();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid()) {
            if (reply->error() != QNetworkReply::NoError) {
                finish(Err{WorkoutPushError{WorkoutPushError::Transport{reply->errorString()}}});
            } else {
                finish(Err{WorkoutPushError{WorkoutPushError::Rejected{0, WorkoutPushClient::answerMessage({})}}});
            }
            return;
        }
        const int status = statusAttribute.toInt();
        if (status >= 200 && status <= 299) {
            finish(WorkoutPushClient::successText(config.endpoint));
            return;
        }
        if (status == 307 || status == 308) {
            const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::StrictMode);
            const QUrl target = url.resolved(location);
            if (!location.isEmpty() && location.isValid() && sameOrigin(target, url) &&
                redirects < WorkoutPushClient::maxRedirects) {
                ++redirects;
                post(target);
                return;
            }
        }
        finish(Err{WorkoutPushError{WorkoutPushError::Rejected{status, WorkoutPushClient::answerMessage(reply->readAll())}}});
    }

    void finish(WorkoutPushClient::Outcome outcome) {
        if (context && done) done(std::move(outcome));
        done = nullptr;
    }
};

}  // namespace

WorkoutPushClient::WorkoutPushClient(PushConfig config) : WorkoutPushClient(std::move(config), sharedNetwork()) {}

WorkoutPushClient::WorkoutPushClient(PushConfig config, QNetworkAccessManager& session)
    : config_(std::move(config)), session_(&session) {}

void WorkoutPushClient::send(const recording::WorkoutPushPayload& payload, QObject* context, Done done) const {
    auto attempt = std::make_shared<PushAttempt>();
    attempt->config = config_;
    attempt->body = QByteArray::fromStdString(recording::workout_payload_json(payload));
    attempt->session = session_;
    attempt->context = context;
    attempt->done = std::move(done);
    if (!config_.tokenMayTravel()) {
        // Answered like any other outcome: later, on the session's thread.
        QMetaObject::invokeMethod(
            session_, [attempt] { attempt->finish(Err{WorkoutPushError{WorkoutPushError::TokenNeedsHttps{}}}); },
            Qt::QueuedConnection);
        return;
    }
    attempt->post(config_.endpoint);
}

QString WorkoutPushClient::successText(const QUrl& endpoint) {
    const QString host = endpoint.host();
    return QStringLiteral("Sent to ") + (host.isEmpty() ? endpoint.toString() : host);
}

QString WorkoutPushClient::answerMessage(const QByteArray& body) {
    const auto document = strict_json::read(std::string_view(body.constData(), static_cast<size_t>(body.size())));
    if (document && document->kind == strict_json::Kind::Object) {
        const strict_json::Value* message = document->find("message");
        if (message != nullptr && message->kind == strict_json::Kind::String) {
            return QString::fromStdString(message->string);
        }
    }
    return QStringLiteral("no message");
}
