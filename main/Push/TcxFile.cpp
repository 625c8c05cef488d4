/*
 * Writes a recording's TCX text to the file chosen in the save dialog and turns a failure into a
 * sentence for the rider.
 */
#include "Push/TcxFile.hpp"

#include <QFileInfo>

#include "Support/AppLog.hpp"
#include "Support/FileOps.hpp"
#include "Support/SaveDialogAnswer.hpp"
#include "recording/workout_recording.hpp"

std::optional<QString> TcxFile::save(const recording::WorkoutRecording& recording, const QUrl& chosen) {
    const std::optional<QString> path = chosenSavePath(chosen);
    if (!path) return std::nullopt;
    if (const std::optional<QString> failure = FileOps::writeAtomically(*path, QByteArray::fromStdString(recording.tcx()))) {
        // Both texts go into one `arg` call, so a "%2" inside the path is not taken for a
        // placeholder. The log gets the whole path, the rider only the file name.
        appError("workout", QStringLiteral("Saving TCX to %1 failed: %2").arg(*path, *failure));
        return QStringLiteral("Cannot save %1: %2").arg(QFileInfo(*path).fileName(), *failure);
    }
    appInfo("workout", QStringLiteral("Saved TCX to ") + *path);
    return std::nullopt;
}
