#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;

// One running application per user. The first launch holds a lock file in the runtime folder and listens on a
// local socket beside it; a later launch finds the lock held, hands its command-line arguments (a sign-in
// callback address, for instance) to the running one and is told to exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process may run: it holds the lock (or the lock cannot be taken at all, so nothing is
    // guarded). False when another instance runs; the arguments were then handed to it where possible.
    bool claim(const QStringList& arguments);
    // After a claim that answered false: the running instance took the arguments.
    bool handedOver() const { return handedOver_; }

    QString lockPath() const { return lockPath_; }
    QString socketPath() const { return socketPath_; }

signals:
    // In the running instance: a later launch's arguments (not cleaned; they are outside input).
    void argumentsReceived(const QStringList& arguments);

private:
    void listen();
    void acceptPending();
    const QString lockPath_;
    const QString socketPath_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    bool handedOver_ = false;
};
