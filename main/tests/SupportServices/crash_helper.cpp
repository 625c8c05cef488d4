/*
 * Starts the program whose path the PEDALWICK_CRASH_HELPER macro holds, waits up to 30 seconds for
 * it and collects what it wrote.
 */
#include "SupportServices/crash_helper.hpp"

#include <QDir>
#include <QFile>

CrashRun crashOnPurpose(const QString& folder, const QString& how) {
    QProcess process;
    process.start(QStringLiteral(PEDALWICK_CRASH_HELPER), {folder, how});
    process.waitForFinished(30'000);
    CrashRun run;
    run.exit = process.exitStatus();
    const QStringList reports = QDir(folder).entryList({QStringLiteral("pedalwick-*.crash")}, QDir::Files);
    // With no match or several, reportPath stays empty, which a test can assert on.
    if (reports.size() == 1) {
        run.reportPath = QDir(folder).filePath(reports.front());
        QFile file(run.reportPath);
        if (file.open(QIODevice::ReadOnly)) run.report = file.readAll();
    }
    return run;
}
