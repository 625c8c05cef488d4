/*
 * Lets the first launch in a folder run and makes later ones pass on their arguments. A launch
 * that gets the lock file opens the local socket and reads what arrives there through Qt signals;
 * one that finds the lock held connects, writes its arguments and gives up. Both ends set the same
 * stream version, so that the list one writes can be read by the other.
 */
#include "App/SingleInstance.hpp"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include "Support/AppLog.hpp"

namespace {
constexpr int handOverWaitMs = 2000;
constexpr auto streamVersion = QDataStream::Qt_6_4;
}  // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent),
      lockPath_(folder + QStringLiteral("/pedalwick.lock")),
      socketPath_(folder + QStringLiteral("/pedalwick.socket")),
      lock_(lockPath_) {
    lock_.setStaleLockTime(0);  // a lock is stale only when its process is gone, never by age
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim(const QStringList& arguments) {
    if (lock_.tryLock(0)) {
        listen();
        return true;
    }
    // Only LockFailedError means that another process holds the lock. This path skips listen(), so
    // this process receives no arguments from later launches.
    if (lock_.error() != QLockFile::LockFailedError) return true;  // cannot lock at all: run unguarded

    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(handOverWaitMs)) {
        QByteArray message;
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(streamVersion);
        out << arguments;
        socket.write(message);
        // waitForBytesWritten also answers false when nothing is left to write, so an empty buffer
        // counts as handed over too.
        handedOver_ = socket.waitForBytesWritten(handOverWaitMs) || socket.bytesToWrite() == 0;
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(handOverWaitMs);
    }
    return false;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath_);  // a socket left by a process that died; the lock is ours now
    if (!server_->listen(socketPath_)) {
        appWarn("app", QStringLiteral("Cannot listen for later launches: %1").arg(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptPending);
}

void SingleInstance::acceptPending() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto stream = std::make_shared<QDataStream>(socket);
        stream->setVersion(streamVersion);
        const auto read = [this, socket, stream] {
            // The list may arrive in pieces: a short read rolls the stream back to the start of
            // the message, and the next readyRead tries again from there.
            stream->startTransaction();
            QStringList arguments;
            *stream >> arguments;
            if (!stream->commitTransaction()) return;  // more bytes to come, or a broken message
            socket->disconnectFromServer();
            emit argumentsReceived(arguments);
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came in before readyRead was connected would not raise it again.
        if (socket->bytesAvailable() > 0) read();
    }
}
