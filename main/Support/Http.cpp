/*
 * Sends HTTP requests and hands the outcome to a callback, with a limit on the answer's size, a
 * time-out and redirects kept to the same origin. HttpClient::send wraps the request in an
 * Exchange, whose start issues it and whose answered reads the finished reply, then either starts
 * again at the redirect target or calls finish. Once send has returned, the reply's connections
 * keep the exchange alive. The free functions judge where a token may go and build request
 * addresses.
 */
#include "Support/Http.hpp"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <memory>

#include "Support/Network.hpp"
#include "account/api_records.hpp"

namespace {

// One request on its way, possibly through a few redirects.
struct Exchange : std::enable_shared_from_this<Exchange> {
    explicit Exchange(HttpRequest r) : request(std::move(r)) {}

    HttpRequest request;
    QNetworkAccessManager* session = nullptr;
    // Becomes null when the receiver is destroyed; finish then drops the outcome rather than call
    // into a dead object.
    QPointer<QObject> context;
    HttpClient::Done done;
    int redirects = 0;
    bool cutOff = false;  // the answer went beyond the limit

    void start(const QUrl& url) {
        QNetworkRequest outgoing(url);
        outgoing.setTransferTimeout(request.timeoutMs);
        // Redirects are decided here, on the finished answer, so none is followed behind our back.
        outgoing.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [name, value] : request.headers) outgoing.setRawHeader(name, value);
        QNetworkReply* reply = request.body ? session->sendCustomRequest(outgoing, request.method, *request.body)
                                            : session->sendCustomRequest(outgoing, request.method);
        QObject::connect(reply, &QNetworkReply::finished, reply,
                         [self = shared_from_this(), reply, url] { self->answered(reply, url); });
        // Qt gathers the whole body before `finished`: an answer beyond the limit is cut off as it arrives.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [self = shared_from_this(), reply](qint64 received, qint64 total) {
            if (received > HttpClient::answerLimit || total > HttpClient::answerLimit) self->tooLarge(reply);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [self = shared_from_this(), reply] {
            if (reply->bytesAvailable() > HttpClient::answerLimit) self->tooLarge(reply);
        });
    }

    void tooLarge(QNetworkReply* reply) {
        if (cutOff) return;
        // Set before the abort, which may emit `finished` at once: answered must already see the
        // flag, or the cancellation could read as a time-out.
        cutOff = true;
        reply->abort();  // `finished` follows
    }

    void answered(QNetworkReply* reply, const QUrl& url) {
        reply->deleteLater();
        if (cutOff) {
            finish(Err{HttpFailure{QStringLiteral("The answer was too large")}});
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            if (reply->error() == QNetworkReply::NoError) {
                finish(HttpAnswer{0, reply->readAll()});
            } else if (reply->error() == QNetworkReply::OperationCanceledError) {
                // Nothing here cancels a request but the transfer time-out.
                finish(Err{HttpFailure{QStringLiteral("The request timed out")}});
            } else {
                finish(Err{HttpFailure{reply->errorString()}});
            }
            return;
        }
        const int code = status.toInt();
        // These two codes ask for the same method and body again, which is what start sends. Other
        // redirects, and one past the limit, reach the caller as ordinary answers.
        if ((code == 307 || code == 308) && redirects < HttpClient::maxRedirects) {
            const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::StrictMode);
            const QUrl target = url.resolved(location);
            // start repeats the request's headers, so another scheme, host or port must not
            // receive them. A Location holding just a path passes, since it is resolved against
            // the current address first.
            if (!location.isEmpty() && location.isValid() && sameOrigin(target, url)) {
                ++redirects;
                start(target);
                return;
            }
        }
        finish(HttpAnswer{code, reply->readAll()});
    }

    void finish(HttpOutcome outcome) {
        if (context && done) done(std::move(outcome));
        done = nullptr;
    }
};

}  // namespace

HttpClient::HttpClient() : HttpClient(sharedNetwork()) {}

HttpClient::HttpClient(QNetworkAccessManager& session) : session_(&session) {}

void HttpClient::send(HttpRequest request, QObject* context, Done done) const {
    const QUrl url = request.url;
    auto exchange = std::make_shared<Exchange>(std::move(request));
    exchange->session = session_;
    exchange->context = context;
    exchange->done = std::move(done);
    exchange->start(url);
}

std::optional<QString> answerMessage(const QByteArray& body) {
    const auto message = account::read_error_message(std::string_view(body.constData(), static_cast<size_t>(body.size())));
    if (!message) return std::nullopt;
    return QString::fromStdString(*message);
}

bool tokenMayTravelTo(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host();
    // Only numeric text parses as a QHostAddress, so a host name other than localhost gives a null
    // address and is refused over plain http.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    // A missing port reads as -1, not as the scheme's default, so https with an explicit 443 and
    // https without a port count as different.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

QUrl appendPath(const QUrl& base, const QString& path) {
    // Stays percent-encoded throughout, so an escaped slash does not become a separator: base path
    // /api and rides/a%2Fb give /api/rides/a%2Fb.
    QString joined = base.path(QUrl::FullyEncoded);
    if (!joined.endsWith(QLatin1Char('/'))) joined += QLatin1Char('/');
    joined += path;
    QUrl url = base;
    url.setPath(joined, QUrl::TolerantMode);
    return url;
}

QString pathSegment(const QString& text) {
    // Percent-encoding leaves periods alone, and these two names mean the current and the parent
    // folder in a path, so they are spelled out: ".." becomes %2E%2E.
    if (text == QLatin1String(".") || text == QLatin1String("..")) {
        return QString::fromLatin1(QByteArray("%2E").repeated(text.size()));
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
