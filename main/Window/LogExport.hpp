#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class SessionLog;

// Saves a copy of this session's log where the user chooses (the toolbar's Log key opens the save dialog with
// the proposals below). The session file itself is never moved or changed; the outcome is logged under "log",
// and a failure is also shown as an alert until dismissed.
class LogExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString proposedName READ proposedName CONSTANT)
    // The failed export's error description, shown under "Couldn't export the log"; empty while none.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage CONSTANT)
public:
    explicit LogExport(SessionLog& log, QObject* parent = nullptr);

    // This session's own file name.
    QString proposedName() const;
    // The folder the dialog starts in (AppPaths::saveFolder: the desktop, else documents, else home), worked
    // out afresh at each opening.
    Q_INVOKABLE QUrl startFolder() const;
    const QString& failure() const { return failure_; }
    QString failureMessage() const;

    // Copies the session log to `destination` (a local file), replacing what is there. True on success.
    Q_INVOKABLE bool exportTo(const QUrl& destination);
    Q_INVOKABLE void dismissFailure();

signals:
    void failureChanged();

private:
    bool fail(const QString& shownPath, const QString& error);

    SessionLog& log_;
    QString failure_;
};
