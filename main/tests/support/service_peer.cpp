/*
 * Runs a Python HTTP server as a child process and steers it with blocking HTTP calls. The
 * constructor learns the port from the child's first output line, and both url() and the controls
 * depend on it, so running() is worth checking first. The public controls name a command under
 * /_peer/ and unpack the JSON that control() returns. A failed connection gives them a null value,
 * which they turn into an empty result, not an error.
 */
#include "support/service_peer.hpp"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>

ServicePeer::ServicePeer() {
    // The peer's errors go straight to the test's own error output, which leaves standard output
    // to the port line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("python3"), {QStringLiteral(PEDALWICK_PEERS_DIR "/service_peer.py")});
    if (!process_.waitForStarted(10'000)) return;
    // The first line is {"port": N}, written once the peer accepts connections.
    while (!process_.canReadLine() && process_.waitForReadyRead(15'000)) {
    }
    // With no line to read, the parse gives an empty object and the port stays 0, so running() is
    // false.
    const auto first = QJsonDocument::fromJson(process_.readLine()).object();
    port_ = static_cast<quint16>(first.value(QStringLiteral("port")).toInt());
}

ServicePeer::~ServicePeer() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();  // the peer ends when its standard input closes
    if (!process_.waitForFinished(5'000)) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

QUrl ServicePeer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

QJsonValue ServicePeer::control(const QByteArray& method, const QString& command, const QJsonObject& body) {
    // A blocking exchange on a socket of its own: a control call never runs the event loop, so nothing of the
    // code under test moves while the test talks to the peer.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket.waitForConnected(10'000)) return {};
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // HTTP/1.0 without keep-alive has the server close the connection after its answer, which ends
    // the read loop below.
    socket.write(method + " /_peer/" + command.toLatin1() + " HTTP/1.0\r\nContent-Type: application/json\r\n" +
                 "Content-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n" + payload);
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(15'000)) answer += socket.readAll();
    // Bytes that arrived together with the close are still buffered here.
    answer += socket.readAll();
    const QJsonDocument document = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

void ServicePeer::script(const QJsonObject& entry) { control("POST", QStringLiteral("script"), entry); }

void ServicePeer::unscript(const QString& path) {
    control("POST", QStringLiteral("unscript"), QJsonObject{{QStringLiteral("path"), path}});
}

QJsonArray ServicePeer::requests() { return control("GET", QStringLiteral("requests")).toArray(); }

QStringList ServicePeer::issuedTokens() {
    QStringList tokens;
    for (const QJsonValue& token : control("GET", QStringLiteral("tokens")).toArray()) tokens.append(token.toString());
    return tokens;
}

QString ServicePeer::grant() {
    return control("POST", QStringLiteral("grant")).toObject().value(QStringLiteral("refresh_token")).toString();
}

void ServicePeer::expireAccessTokens() { control("POST", QStringLiteral("expire")); }

void ServicePeer::configure(const QJsonObject& settings) { control("POST", QStringLiteral("config"), settings); }

QJsonObject ServicePeer::state() { return control("GET", QStringLiteral("state")).toObject(); }
