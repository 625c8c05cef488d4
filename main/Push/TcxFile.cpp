#include "Push/TcxFile.hpp"

#include "Support/AppLog.hpp"
#include "Support/FileOps.hpp"
#include "Window/LogExport.hpp"
#include "recording/workout_recording.hpp"

bool TcxFile::save(const recording::WorkoutRecording& recording, const QUrl& chosen) {
    const std::optional<QString> path = LogExport::chosenPath(chosen);
    if (!path) return false;
    if (const std::optional<QString> failure = FileOps::writeAtomically(*path, QByteArray::fromStdString(recording.tcx()))) {
        appError("workout", QStringLiteral("Saving TCX to %1 failed: %2").arg(*path, *failure));
        return false;
    }
    appInfo("workout", QStringLiteral("Saved TCX to ") + *path);
    return true;
}
