#pragma once
// Runs the program that crashes on purpose and gives the crash report it left in `folder`.
#include <QProcess>
#include <QString>

struct CrashRun {
    QProcess::ExitStatus exit = QProcess::NormalExit;
    QString reportPath;  // empty when no report was left
    QByteArray report;
};

CrashRun crashOnPurpose(const QString& folder, const QString& how = QStringLiteral("segv"));
