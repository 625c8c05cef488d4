#include "Window/LogExport.hpp"

#include <QDir>
#include <QFileInfo>

#include "SessionLog/SessionLog.hpp"
#include "Window/WindowTexts.hpp"

LogExport::LogExport(SessionLog& log, QObject* parent) : QObject(parent), log_(log) {}

QString LogExport::proposedName() const { return QFileInfo(log_.filePath()).fileName(); }

QUrl LogExport::startFolder() const { return QUrl::fromLocalFile(QDir::home().filePath(QStringLiteral("Desktop"))); }

bool LogExport::exportTo(const QUrl& destination) {
    if (!destination.isLocalFile()) {
        log_.error("log", WindowTexts::exportFailed(destination.toDisplayString(), QStringLiteral("not a local file")));
        return false;
    }
    const QString path = destination.toLocalFile();
    if (const std::optional<QString> failure = log_.exportTo(path)) {
        log_.error("log", WindowTexts::exportFailed(path, *failure));
        return false;
    }
    log_.info("log", WindowTexts::exported(path));
    return true;
}
