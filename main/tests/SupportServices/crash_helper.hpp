#pragma once
// Runs the program that crashes on purpose and gives the crash report it left in `folder`.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <optional>

struct CrashRun {
    QProcess::ExitStatus exit = QProcess::NormalExit;
    QString reportPath;  // empty when no report was left
    QByteArray report;
};

inline CrashRun crashOnPurpose(const QString& folder, const QString& how = QStringLiteral("segv")) {
    QProcess process;
    process.start(QStringLiteral(PEDALWICK_CRASH_HELPER), {folder, how});
    process.waitForFinished(30'000);
    CrashRun run;
    run.exit = process.exitStatus();
    const QStringList reports = QDir(folder).entryList({QStringLiteral("pedalwick-*.crash")}, QDir::Files);
    if (reports.size() == 1) {
        run.reportPath = QDir(folder).filePath(reports.front());
        QFile file(run.reportPath);
        if (file.open(QIODevice::ReadOnly)) run.report = file.readAll();
    }
    return run;
}
