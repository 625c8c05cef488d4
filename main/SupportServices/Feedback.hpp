#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "Support/DesktopOpener.hpp"
#include "Support/Scheduler.hpp"

class Clock;
class QProcess;

// Prepares a feedback e-mail for the user to finish and send: a short question, a footer naming the
// application, the system and the connected devices, and a copy of this session's log. With the desktop's
// mail helper (xdg-email, started with an argument list, never through a shell) the copy goes as an
// attachment; without it, or when it fails, a mailto: address opens the mail application and the copy is
// placed where the log export proposes to save (the desktop, else documents, else home) for the user to
// attach. The copy is made in a private folder (0700), never in the shared /tmp. Everything it cannot do is
// logged under "feedback"; when the desktop cannot open the mailto: address either, a one-key alert says so.
// Main thread.
class Feedback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    // "Could not open mailto:…"; empty while no alert shows.
    Q_PROPERTY(QString alert READ alert NOTIFY alertChanged)
public:
    static const QString subject;  // "PedalWick feedback"
    // A mail helper still running after this long has opened the mail application (some keep running with it).
    static constexpr double helperPatienceSeconds = 10.0;

    struct Services {
        const Clock& clock;
        Scheduler& scheduler;
        // Copies this session's log to the path; the error text on failure.
        std::function<std::optional<QString>(const QString& destination)> exportLog;
        // The mail helper's path; empty when there is none.
        QString mailHelper;
        // The private folder the log copy is made in (made with mode 0700 when missing).
        QString privateFolder;
        // Where the fallback places the copy, worked out at each use, and the desktop folder, named as such.
        std::function<QString()> saveFolder;
        QString desktopFolder;
        OpenUrl openUrl;
    };
    struct About {
        QString address;  // the recipient
        QString version;
        QString build;
        QString platform;
    };

    Feedback(Services services, About about, QObject* parent = nullptr);
    ~Feedback() override;

    void compose(const QStringList& devices);

    QString alert() const { return alert_; }
    Q_INVOKABLE void dismissAlert();

    // The message's text before any attach hint.
    static QString body(const About& about, const QStringList& devices);
    // "mailto:<address>?subject=…&body=…" with both values percent-encoded.
    static QUrl mailtoUrl(const QString& address, const QString& subject, const QString& body);
    // "PedalWick log 2025-03-07T184502.log" for that local time.
    static QString logFileName(const QDateTime& localTime);

signals:
    void alertChanged();

private:
    std::optional<QString> preparePrivateFolder() const;
    void helperEnded(bool opened, const QString& logPath, bool logPresent, const QString& body);
    void fallBack(const QString& logPath, bool logPresent, QString body);

    Services services_;
    About about_;
    QString alert_;
    std::unique_ptr<QProcess> helper_;
    ScheduledTask patience_;
};
