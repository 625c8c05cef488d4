/*
 * Copies the session log to the place picked in a dialog and keeps the last error for the alert.
 * exportTo turns the URL into a path and lets the log copy itself; both ways to fail go through
 * fail, which logs, stores and signals the error. A later success leaves a stored failure alone,
 * as dismissFailure is what clears it.
 */
#include "Window/LogExport.hpp"

#include <QFileInfo>
#include <optional>

#include "Support/AppPaths.hpp"
#include "Support/SaveDialogAnswer.hpp"
#include "SessionLog/SessionLog.hpp"
#include "Window/WindowTexts.hpp"

LogExport::LogExport(SessionLog& log, QObject* parent) : QObject(parent), log_(log) {}

QString LogExport::proposedName() const { return QFileInfo(log_.filePath()).fileName(); }

QUrl LogExport::startFolder() const { return QUrl::fromLocalFile(AppPaths::saveFolder()); }

QString LogExport::failureMessage() const { return WindowTexts::exportFailedMessage; }

bool LogExport::exportTo(const QUrl& destination) {
    const std::optional<QString> chosen = chosenSavePath(destination);
    if (!chosen) return fail(destination.toDisplayString(), QStringLiteral("not a local file"));
    const QString& path = *chosen;
    if (const std::optional<QString> failure = log_.exportTo(path)) return fail(path, *failure);
    log_.info("log", WindowTexts::exported(path));
    return true;
}

void LogExport::dismissFailure() {
    if (failure_.isEmpty()) return;
    failure_.clear();
    emit failureChanged();
}

bool LogExport::fail(const QString& shownPath, const QString& error) {
    log_.error("log", WindowTexts::exportFailed(shownPath, error));
    // An empty failure_ means there is none, so an error without text gets a fixed wording.
    failure_ = error.isEmpty() ? QStringLiteral("Unknown error") : error;
    emit failureChanged();
    return false;
}
