/*
 * Prepares a report file and signal handlers at start-up, then fills the file from inside the
 * handler if a fatal signal comes. install passes the descriptor, the header bytes and the
 * alternate stack to the handler through the file-level variables, and installs the handlers last,
 * when all of these are ready. The handler writes through the small write helpers and ends by
 * raising the signal again with its default action. finish undoes the installation, and whether
 * the file is still empty tells a session without a report from one with a report.
 */
#include "SupportServices/CrashReportWriter.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::array fatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int maxFrames = 64;
constexpr std::size_t headerCapacity = 4096;

// Everything the handler touches, prepared before any signal can come.
int reportFd = -1;
// A plain array rather than a QByteArray, so the handler reads fixed memory and needs no Qt code.
char headerText[headerCapacity];
std::size_t headerLength = 0;
void* frames[maxFrames];
alignas(16) char alternateStack[64 * 1024];
// Set by the first signal and never cleared, so one process writes at most one report. The handler
// may use it because the assertion below proves it takes no lock.
std::atomic<int> entered{0};
static_assert(std::atomic<int>::is_always_lock_free);
QString reportPath;

void writeAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        // write may take only part of the text, so the loop goes on from where it stopped. EINTR
        // means nothing was written and the call is repeated; any other error drops the rest, as
        // the handler has nowhere to report it.
        const ssize_t written = ::write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

// Formats without printf, which is not allowed in a signal handler. Digits are filled in from the
// end of the buffer: for -42, '2' goes to index 15, '4' to 14 and '-' to 13, and three bytes are
// written from index 13. The loop body runs once even for 0, which gives "0".
void writeNumber(int fd, int value) {
    char digits[16];
    std::size_t count = 0;
    // Negating as unsigned also works for the smallest int, whose positive value does not fit in
    // an int.
    unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && count < sizeof digits - 1);
    if (value < 0) digits[sizeof digits - 1 - count++] = '-';
    writeAll(fd, digits + sizeof digits - count, count);
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

void restoreDefaultAndRaise(int signal) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while this handler runs: it ends the process as the handler returns.
    raise(signal);
}

void onFatalSignal(int signal) {
    // A second fault while reporting (or in another thread at the same time) goes straight to the default.
    if (entered.exchange(1) == 0 && reportFd >= 0) {
        // The header and signal go out before the backtrace, so they are already in the file if
        // walking a damaged stack faults again.
        writeAll(reportFd, headerText, headerLength);
        writeText(reportFd, "Signal: ");
        writeNumber(reportFd, signal);
        writeText(reportFd, " (");
        writeText(reportFd, signalName(signal));
        writeText(reportFd, ")\nBacktrace:\n");
        const int count = backtrace(frames, maxFrames);
        // Writes the symbols straight to the descriptor; backtrace_symbols would allocate, and the
        // heap may be what is broken.
        backtrace_symbols_fd(frames, count, reportFd);
        fsync(reportFd);
    }
    restoreDefaultAndRaise(signal);
}

}  // namespace

namespace CrashReportWriter {

QByteArray header(const QString& version, const QString& platform, const QDateTime& started, qint64 pid) {
    // An empty version is shown as "dev". The start time is in UTC here, while the file name uses
    // local time.
    return QStringLiteral("PedalWick %1 crashed\nPlatform: %2\nStarted: %3\nProcess: %4\n")
        .arg(version.isEmpty() ? QStringLiteral("dev") : version, platform,
             started.toUTC().toString(Qt::ISODateWithMs), QString::number(pid))
        .toUtf8();
}

std::optional<QString> install(const QString& folder, const QDateTime& started, const QByteArray& header) {
    if (!QDir().mkpath(folder)) return QStringLiteral("The folder %1 cannot be made").arg(folder);
    const QString stem = QDir(folder).filePath(QStringLiteral("pedalwick-") +
                                               started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    // A name already taken (an earlier launch in the same second) is never reused.
    int fd = -1;
    QString path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // Tries the plain name first, then "-1" up to "-99" before the extension.
        path = stem + (attempt == 0 ? QString() : QStringLiteral("-%1").arg(attempt)) + QStringLiteral(".crash");
        // O_EXCL makes the check for an existing file and its creation one step, so two processes
        // cannot get the same file. Mode 0600 lets only the owner read it.
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a taken name is worth another try; a missing permission or a full disk would fail
        // the same way each time.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));

    reportFd = fd;
    reportPath = path;
    // A header longer than 4096 bytes is cut to fit the array.
    headerLength = std::min<std::size_t>(static_cast<std::size_t>(header.size()), headerCapacity);
    std::memcpy(headerText, header.constData(), headerLength);
    // The first call loads the unwinder (it allocates); in the handler it must already be there.
    backtrace(frames, maxFrames);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    // The alternate stack is set for the calling thread only, which is why install belongs on the
    // main thread.
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // Without SA_ONSTACK the handler would run on the faulting stack, and after an overflow there
    // is no room left on it.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals) sigaction(signal, &action, nullptr);
    return std::nullopt;
}

QString filePath() { return reportPath; }

void finish() {
    if (reportFd < 0) return;
    struct stat status {};
    // When fstat fails the file counts as not empty and is kept.
    const bool empty = fstat(reportFd, &status) == 0 && status.st_size == 0;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // The default actions come back before the descriptor is closed, so a late signal cannot make
    // the handler write to a closed or reused descriptor.
    for (int signal : fatalSignals) sigaction(signal, &fallback, nullptr);
    ::close(reportFd);
    // Makes a second call return at once.
    reportFd = -1;
    if (empty) QFile::remove(reportPath);
}

// This session's own file matches the pattern too and is empty while all goes well, so a call
// after install would delete it.
void removeEmptyReports(const QString& folder) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("pedalwick-*.crash")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.size() == 0) QFile::remove(entry.absoluteFilePath());
    }
}

}  // namespace CrashReportWriter
