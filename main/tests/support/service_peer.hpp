#pragma once
// The service peer (scripts/peers/service_peer.py) for tests: the account API, the identity provider and a
// webhook on 127.0.0.1, on a port the system chose, started here and stopped when this object goes. See the
// script's header for what each control does.
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QUrl>

class ServicePeer {
public:
    ServicePeer();
    ~ServicePeer();
    ServicePeer(const ServicePeer&) = delete;
    ServicePeer& operator=(const ServicePeer&) = delete;

    bool running() const { return port_ != 0; }
    QUrl url(const QString& path = QString()) const;

    // Queues a scripted answer: {"method", "path", "status", "json" | "body", "headers", "delay", "drop", "times"}.
    void script(const QJsonObject& entry);
    // Forgets the scripted answers still queued for `path`.
    void unscript(const QString& path);
    // The requests received so far (control calls excluded).
    QJsonArray requests();
    // Every code and token the peer has issued.
    QStringList issuedTokens();
    // A refresh token as a finished sign-in leaves it.
    QString grant();
    // Access tokens issued so far stop working.
    void expireAccessTokens();
    void configure(const QJsonObject& settings);
    QJsonObject state();

private:
    QJsonValue control(const QByteArray& method, const QString& command, const QJsonObject& body = {});

    QProcess process_;
    quint16 port_ = 0;
};
