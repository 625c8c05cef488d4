#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Clock;
class Settings;

// At launch, looks for a crash report of this application written since the previous check (the reports
// CrashReportWriter leaves in the log folder), asks the user whether to send it with a note, and with their
// consent sends it with the previous session's log to the account server. A report is offered at most once:
// the time of the check is stored before anything else, whatever comes of it. Main thread.
class CrashReporter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    // The question is showing, for the report named `reportName`.
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(QString reportName READ reportName NOTIFY askingChanged)
    Q_PROPERTY(QString informativeText READ informativeText CONSTANT)
public:
    static const QString checkedAtKey;  // "crashReportsCheckedAt": the time of the last check (ISO 8601, UTC)
    static constexpr qint64 reportTailBytes = 900'000;
    static constexpr qint64 logTailBytes = 600'000;
    static constexpr int noteCharacters = 1000;

    // Sends a crash report body; `done` gets nothing on success, else the failure's description.
    using Done = std::function<void(std::optional<QString> error)>;
    using Send = std::function<void(const QByteArray& body, Done done)>;

    struct Sources {
        QString reportsFolder;
        // The previous session's log file, if there is one.
        std::function<std::optional<QString>()> previousLog;
        QString version;
        QString build;
        QString platform;
        QString siteDomain;  // named in the consent text, as "<domain>/privacy."
    };

    CrashReporter(Settings& settings, const Clock& clock, Sources sources, Send send, QObject* parent = nullptr);

    bool asking() const { return report_.has_value(); }
    QString reportName() const;
    QString informativeText() const;

    // The whole check; the question shows when there is a report to offer.
    void checkAtLaunch();
    // The question's answer: "Send Report" (`send` true) with the note typed, or "Don't Send".
    Q_INVOKABLE void answer(bool send, const QString& note);

    // The newest report of this application in `folder` modified strictly after `since`. A report is a
    // non-empty file whose name, lower-cased, starts with "pedalwick" and whose extension is exactly "ips" or
    // "crash" (the running session's own report file stays empty until it crashes).
    static std::optional<QString> newestReport(const QString& folder, const QDateTime& since);
    // The body sent: one JSON object of texts ("app_version", "build", "macos", "report_name", "report",
    // "note" and, when there is a previous session log, "log").
    QByteArray payload(const QString& reportPath, const QString& note) const;
    // The last `bytes` bytes of the file (read by seeking), decoded as UTF-8 with every ill-formed sequence
    // replaced; none when the file cannot be read.
    static std::optional<QString> tail(const QString& path, qint64 bytes);
    // The first `count` user-perceived characters of `text`.
    static QString leading(const QString& text, int count);

signals:
    void askingChanged();

private:
    Settings& settings_;
    const Clock& clock_;
    Sources sources_;
    Send send_;
    std::optional<QString> report_;
};
