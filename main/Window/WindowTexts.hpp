#pragma once
#include <QString>

// The texts the main window shows and logs about quitting and the session log, shared by the views and tests.
namespace WindowTexts {

inline const QString runningMessage = QStringLiteral("A workout is still running");
inline const QString runningInformative = QStringLiteral("Stop it and push it before quitting? Quitting now discards it.");
inline const QString runningFirstButton = QStringLiteral("Stop & Push…");
inline const QString unpushedMessage = QStringLiteral("This workout hasn't been pushed");
inline const QString unpushedInformative = QStringLiteral("Push it before quitting? Quitting now discards it.");
inline const QString unpushedFirstButton = QStringLiteral("Push…");
inline const QString quitWithoutPushing = QStringLiteral("Quit Without Pushing");
inline const QString cancel = QStringLiteral("Cancel");

inline const QString quitDuringWorkout = QStringLiteral("Quit during a workout without pushing it");
inline const QString quitWithFinishedWorkout = QStringLiteral("Quit without pushing the finished workout");

inline QString exported(const QString& path) { return QStringLiteral("Exported to ") + path; }
inline QString exportFailed(const QString& path, const QString& error) {
    return QStringLiteral("Export to ") + path + QStringLiteral(" failed: ") + error;
}

}  // namespace WindowTexts
