#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "util/result.hpp"

class QNetworkAccessManager;
class QObject;

// One HTTP request as the application's clients (account server, identity provider, webhook) send it.
struct HttpRequest {
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    HttpRequest(QByteArray method, QUrl url, Headers headers = {}, std::optional<QByteArray> body = std::nullopt)
        : method(std::move(method)), url(std::move(url)), headers(std::move(headers)), body(std::move(body)) {}

    QByteArray method;
    QUrl url;
    Headers headers;
    std::optional<QByteArray> body;
    int timeoutMs = 60'000;  // the answer may stall this long before the request fails
};

// What came back. `status` is the HTTP status, 0 when the answer was not HTTP. A 3xx that was not followed
// comes back as it is.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
    bool successful() const { return status >= 200 && status <= 299; }
};

// The network's own failure (no connection, refused, dropped, timed out), described for the user.
struct HttpFailure {
    QString description;
};

using HttpOutcome = Result<HttpAnswer, HttpFailure>;

// Sends requests through one QNetworkAccessManager. An answer with an HTTP status is an answer even when Qt
// marks it as an error (every 4xx and 5xx); only a request that got no status fails. Redirects are followed
// only when they keep the method and body (307, 308) and stay on the same origin, so a POST, PUT or DELETE
// never turns into a GET that could look like success, and headers such as a token never travel elsewhere.
class HttpClient {
public:
    using Done = std::function<void(HttpOutcome)>;
    static constexpr int maxRedirects = 5;
    // The largest answer body taken; a longer one is cut off as it arrives and fails as "The answer was too
    // large", a failure of the network like any other.
    static constexpr qint64 answerLimit = 4 * 1024 * 1024;

    HttpClient();  // the application's shared session
    explicit HttpClient(QNetworkAccessManager& session);

    // Starts the request and returns at once. `done` runs once on the session's thread, unless `context` is
    // gone by then.
    void send(HttpRequest request, QObject* context, Done done) const;

    QNetworkAccessManager& session() const { return *session_; }

private:
    QNetworkAccessManager* session_;
};

// The text "message" of an error answer's JSON body, or none.
std::optional<QString> answerMessage(const QByteArray& body);

// Whether a token may travel to `url`: only where nobody on the way can read it, that is https, or plain http
// to this machine (127.0.0.0/8, ::1, "localhost").
bool tokenMayTravelTo(const QUrl& url);

// Scheme, host and port agree.
bool sameOrigin(const QUrl& a, const QUrl& b);

// `base` with `path` (already percent-encoded, segments separated by "/") appended to its path.
QUrl appendPath(const QUrl& base, const QString& path);

// `text` as one path segment: every byte outside the unreserved characters percent-encoded, so an id given by
// a server can never add a segment ("/"), climb one ("..") or start a query ("?").
QString pathSegment(const QString& text);
