#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The crash report this application writes itself when a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) ends it: "pedalwick-<local start time>.crash" in the log folder, beside the session logs, found
// by the crash reporter at the next launch. Everything the handler needs is settled at start-up: the file is
// opened (empty), the header text prepared, an alternate signal stack set (so a stack overflow is reported
// too) and the unwinder loaded. The handler itself only calls write(2), backtrace and backtrace_symbols_fd:
// no allocation, no lock. It then restores the default action and raises the signal again, so the process
// still ends as the signal says (core dump included). A clean exit removes the still empty file.
namespace CrashReportWriter {

// The report's first lines: what ran, where and since when.
QByteArray header(const QString& version, const QString& platform, const QDateTime& started, qint64 pid);

// Opens this session's report file in `folder` (creating the folder) and installs the handlers. Answers the
// error text when the file cannot be made; the handlers are then not installed. Call once, on the main thread.
std::optional<QString> install(const QString& folder, const QDateTime& started, const QByteArray& header);

// This session's report file ("" before `install`).
QString filePath();

// The application ends normally: the report file is closed, and removed while nothing was written to it.
void finish();

// Removes the empty report files that sessions ended without a word (killed) left in `folder`.
void removeEmptyReports(const QString& folder);

}  // namespace CrashReportWriter
