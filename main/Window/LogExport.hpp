#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class SessionLog;

// Saves a copy of this session's log where the user chooses (the toolbar's Log key opens the save dialog with
// the proposals below). The session file itself is never moved or changed; the outcome is logged under "log"
// and nothing else is shown.
class LogExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString proposedName READ proposedName CONSTANT)
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
public:
    explicit LogExport(SessionLog& log, QObject* parent = nullptr);

    // This session's own file name.
    QString proposedName() const;
    // The Desktop folder in the home folder.
    QUrl startFolder() const;

    // Copies the session log to `destination` (a local file), replacing what is there. True on success.
    Q_INVOKABLE bool exportTo(const QUrl& destination);

private:
    SessionLog& log_;
};
