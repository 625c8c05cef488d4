/*
 * Serves scripted HTTP answers over loopback and offers a wait that keeps the event loop running.
 * Each connection gathers its bytes until a whole request is there, records it, takes the next
 * answer and closes. All of this runs through signals on the owner's event loop, so a caller that
 * blocks that thread gets no answer; spinUntil waits without blocking it.
 */
#include "support/http_peer.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

HttpPeer::HttpPeer() {
    // Port 0 lets the system pick a free port, which port() then reports.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0) return;
                PeerRequest request;
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
                }
                const qsizetype length = request.headers.value("content-length", "0").toLongLong();
                // The 4 is the length of the blank line's bytes: with the header end at 60 and a
                // length of 10, the request is whole at 74 bytes. Until then the next readyRead
                // tries again.
                if (buffer->size() < headerEnd + 4 + length) return;
                request.body = buffer->mid(headerEnd + 4, length);
                requests_.append(request);
                const PeerAnswer answer = answers_.isEmpty() ? PeerAnswer{} : answers_.takeFirst();
                QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
                for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
                out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
                out += answer.body;
                socket->write(out);
                // Closes only after the written bytes have gone out.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl HttpPeer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // Wakes the wait for events at least this often, for a condition that no event of this thread announces.
    QTimer tick;
    tick.start(10);
    // `done` is asked once a round and its answer stands: asked again after it held, a condition that waits itself
    // (for a frame, say) could find that the views have moved on.
    for (;;) {
        // Asked before the clock is read, so a condition that holds at the deadline still counts,
        // and a timeout of 0 asks once.
        if (done()) return true;
        if (timer.elapsed() >= timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
