#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the webhook tests: it records every request it receives and answers
// each with the next scripted answer (or 200 with an empty body when the script has run out).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QUrl>
#include <functional>

struct PeerRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct PeerAnswer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class HttpPeer : public QObject {
public:
    HttpPeer();
    quint16 port() const { return server_.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/hook")) const;
    void script(QList<PeerAnswer> answers) { answers_ = std::move(answers); }
    const QList<PeerRequest>& requests() const { return requests_; }

private:
    QTcpServer server_;
    QList<PeerAnswer> answers_;
    QList<PeerRequest> requests_;
};

// Runs the event loop until `done` holds or `timeoutMs` pass; answers whether `done` holds.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10'000);
