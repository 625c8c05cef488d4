#pragma once
#include <QString>

// The words of the questions that come before a step that would lose a workout (quitting, starting over),
// shared by the views and tests.
namespace PushFirstTexts {

inline const QString runningMessage = QStringLiteral("A workout is still running");
inline const QString runningInformative = QStringLiteral("Stop it and push it before quitting? Quitting now discards it.");
inline const QString runningFirstButton = QStringLiteral("Stop & Push…");
inline const QString unpushedMessage = QStringLiteral("This workout hasn't been pushed");
inline const QString unpushedInformative = QStringLiteral("Push it before quitting? Quitting now discards it.");
inline const QString unpushedFirstButton = QStringLiteral("Push…");
inline const QString quitWithoutPushing = QStringLiteral("Quit Without Pushing");
inline const QString cancel = QStringLiteral("Cancel");

// Starting a workout while the finished one waits unpushed asks the same question with its own wording.
inline const QString startUnpushedInformative =
    QStringLiteral("Push it before starting a new workout? Starting now discards it.");
inline const QString startWithoutPushing = QStringLiteral("Start Without Pushing");
inline const QString startedWithoutPushing = QStringLiteral("Started a new workout without pushing the finished one");

}  // namespace PushFirstTexts
