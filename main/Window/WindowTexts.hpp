#pragma once
#include <QString>

// The texts the main window logs about quitting and shows about the session log's export, shared by the views
// and tests. The questions before quitting are PushFirstTexts.
namespace WindowTexts {

inline const QString quitDuringWorkout = QStringLiteral("Quit during a workout without pushing it");
inline const QString quitWithFinishedWorkout = QStringLiteral("Quit without pushing the finished workout");

inline const QString exportFailedMessage = QStringLiteral("Couldn't export the log");
inline QString exported(const QString& path) { return QStringLiteral("Exported to ") + path; }
inline QString exportFailed(const QString& path, const QString& error) {
    return QStringLiteral("Export to ") + path + QStringLiteral(" failed: ") + error;
}

}  // namespace WindowTexts
