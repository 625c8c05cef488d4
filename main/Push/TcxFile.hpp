#pragma once
#include <QUrl>

namespace recording {
class WorkoutRecording;
}

// A finished workout saved as a TCX file where the rider chose, every sample kept.
namespace TcxFile {

// Writes the workout's TCX text as UTF-8 to the local file the save dialog answered, atomically, and logs the
// outcome under "workout". An answer that names no local file writes and logs nothing. True when written.
bool save(const recording::WorkoutRecording& recording, const QUrl& chosen);

}  // namespace TcxFile
