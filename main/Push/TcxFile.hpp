#pragma once
#include <QString>
#include <QUrl>
#include <optional>

namespace recording {
class WorkoutRecording;
}

// A finished workout saved as a TCX file where the rider chose, every sample kept.
namespace TcxFile {

// Writes the workout's TCX text as UTF-8 to the local file the save dialog answered, atomically, and logs the
// outcome under "workout". An answer that names no local file writes and logs nothing. When the file could not
// be written, answers what the rider is told: "Cannot save <file name>: <reason>".
std::optional<QString> save(const recording::WorkoutRecording& recording, const QUrl& chosen);

}  // namespace TcxFile
