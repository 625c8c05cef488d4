/*
 * Keeps the process's log file through a pool of one thread. log() builds the line on the calling
 * thread and queues it; start(), waitUntilWritten() and exportTo() queue their work behind the
 * earlier lines and block until it is done. Because the descriptor is used on that one thread
 * until the destructor has drained it, the file needs no lock. Until start() has opened a file the
 * descriptor is -1 and lines are dropped.
 */
#include "SessionLog/SessionLog.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <unistd.h>

#include "Support/AppPaths.hpp"
#include "Support/Clock.hpp"
#include "Support/FileOps.hpp"

namespace {

// Loaded anew for each problem, so a reporter set after the shared log was made still takes
// effect, and it may be changed while other threads are logging.
std::atomic<SessionLog::SharedProblemReporter> sharedProblemReporter{nullptr};

const QString prefix = QStringLiteral("session-");
const QString suffix = QStringLiteral(".log");
// Launches within one second get "_2" .. "_9", which sort after the plain name of that second.
constexpr int lastSameSecondNumber = 9;

// Pruning deletes by this test, so anything else kept in the folder must not match both the prefix
// and the suffix.
bool isSessionFile(const QString& name) { return name.startsWith(prefix) && name.endsWith(suffix); }

QStringList sessionFiles(const QString& directory) {
    QStringList names;
    for (const QString& name : QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isSessionFile(name)) names.append(name);
    }
    return names;
}

// For base "a", number 1 gives "a.log" and number 2 gives "a_2.log". A dot sorts before an
// underscore, so name order is launch order; a two-digit "a_10.log" would break it by sorting
// before "a_2.log".
QString numberedName(const QString& base, int number) {
    if (number <= 1) return base + suffix;
    return base + QStringLiteral("_%1").arg(number) + suffix;
}

// A write may take just part of the bytes: if 60 of 100 are accepted, the loop goes on with the
// remaining 40. A call interrupted by a signal is simply repeated.
void writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a failed write loses this line only
        data += written;
        left -= written;
    }
}

}  // namespace

const char* sessionLevelName(logging::LogLevel level) {
    switch (level) {
        case logging::LogLevel::Error: return "ERROR";
        case logging::LogLevel::Warn: return "WARN ";
        case logging::LogLevel::Info: return "INFO ";
        case logging::LogLevel::Debug: return "DEBUG";
        case logging::LogLevel::Trace: return "TRACE";
    }
    return "?????";
}

// Fixes the time in the name but touches no disk; the file is created by start(), which may still
// add a number to the name.
SessionLog::SessionLog(QString directory, const Clock& clock, ProblemReporter reportProblem)
    : directory_(std::move(directory)), clock_(clock), reportProblem_(std::move(reportProblem)) {
    const QString stamp = clock_.wallNow().toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    fileName_ = prefix + stamp + suffix;
    writer_.setObjectName(QStringLiteral("pedalwick.session-log"));
    writer_.setMaxThreadCount(1);  // one thread: entries are written one at a time, in submission order
    // A negative timeout keeps the idle thread instead of ending it and starting another for a
    // later entry.
    writer_.setExpiryTimeout(-1);
}

// The core is detached first so that it sends no more lines, then the queued ones are written, and
// the descriptor is closed last because those writes still use it.
SessionLog::~SessionLog() {
    if (installed_) logging::set_log_sink(nullptr, logging::LogLevel::Info);
    writer_.waitForDone();
    if (fd_ >= 0) ::close(fd_);
}

SessionLog& SessionLog::shared() {
    static SessionLog log(AppPaths::logs(), systemClock(), [](std::string_view target, bool error) {
        if (const SharedProblemReporter report = sharedProblemReporter.load()) report(target, error);
    });
    return log;
}

void SessionLog::reportSharedProblemsTo(SharedProblemReporter report) { sharedProblemReporter.store(report); }

QString SessionLog::filePath() const { return directory_ + QLatin1Char('/') + fileName_; }

// Must not be called with `wait` from the writer thread itself: the one thread would wait for work
// queued behind it.
void SessionLog::runOnWriter(std::function<void()> work, bool wait) {
    if (!wait) {
        writer_.start(std::move(work));
        return;
    }
    std::promise<void> done;
    // Capturing by reference works because this frame stays until the work has signalled that it
    // is done.
    writer_.start([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

void SessionLog::start() {
    // Waiting here means the final file name and the descriptor are settled when start() goes on.
    // Pruning follows opening, since it has to know which name is this session's own.
    runOnWriter(
        [this] {
            QDir().mkpath(directory_);
            openSessionFile();
            pruneOldSessions();
        },
        true);
    const QString version = QCoreApplication::applicationVersion();
    info("app", QStringLiteral("PedalWick %1 on %2").arg(version.isEmpty() ? QStringLiteral("dev") : version,
                                                         QSysInfo::prettyProductName()));
    // Not owned by the core: the log outlives every call into it (it is removed again when destroyed).
    logging::set_log_sink(std::shared_ptr<logging::LogSink>(std::shared_ptr<void>(), this), logging::LogLevel::Info);
    // Tells the destructor to remove the sink; a log that was never started leaves the core's sink
    // alone.
    installed_ = true;
}

// A name already taken (an earlier launch in the same second) is never reused or emptied: the next free
// number is taken instead. Without a free name the session logs nothing.
void SessionLog::openSessionFile() {
    const QString base = fileName_.chopped(suffix.size());
    for (int number = 1; number <= lastSameSecondNumber; ++number) {
        const QString name = numberedName(base, number);
        const QByteArray path = QFile::encodeName(directory_ + QLatin1Char('/') + name);
        // O_EXCL makes the check and the creation one step, so two processes launched together
        // cannot both get the same name. O_CLOEXEC keeps child processes from inheriting the
        // descriptor.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fileName_ = name;
            fd_ = fd;
            return;
        }
        // Another number helps only against a taken name; a missing folder or a refused permission
        // ends the search.
        if (errno != EEXIST) return;
    }
}

// Keeps this session's file and the newest others, `kept` files in all. The current file is never a
// candidate, even when its name sorts before older ones (a clock set back).
void SessionLog::pruneOldSessions() {
    QStringList others = sessionFiles(directory_);
    others.removeAll(fileName_);
    std::sort(others.begin(), others.end());
    // With 24 other files the surplus is 24 - 19 = 5, and the five that sort first, the oldest by
    // name, are removed. With 12 it is -7 and the loop does not run, which relies on the signed
    // type.
    const qsizetype surplus = others.size() - (kept - 1);
    for (qsizetype i = 0; i < surplus; ++i) QFile::remove(directory_ + QLatin1Char('/') + others[i]);
}

void SessionLog::write(logging::LogLevel level, std::string_view target, const QString& message) {
    const QByteArray text = message.toUtf8();
    log(level, target, std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

// The reporter runs before the line is queued, and also when no file is open. One that logs a
// warning itself comes straight back into this method.
void SessionLog::log(logging::LogLevel level, std::string_view target, std::string_view message) {
    const QDateTime at = clock_.wallNow();
    if ((level == logging::LogLevel::Warn || level == logging::LogLevel::Error) && reportProblem_) {
        reportProblem_(target, level == logging::LogLevel::Error);
    }
    QByteArray line = at.toUTC().toString(Qt::ISODateWithMs).toLatin1();
    line += ' ';
    line += sessionLevelName(level);
    line += " [";
    line.append(target.data(), static_cast<qsizetype>(target.size()));
    line += "] ";
    line.append(message.data(), static_cast<qsizetype>(message.size()));
    line += '\n';
    // The line is moved into the task, so the caller's text may go away as soon as this returns.
    // Lines from several threads stand in the order they were queued, which can differ slightly
    // from their times.
    runOnWriter(
        [this, line = std::move(line)] {
            if (fd_ >= 0) writeAll(fd_, line);
        },
        false);
}

void SessionLog::waitUntilWritten() {
    // An empty task is enough: with one thread working in order, its turn comes after all earlier
    // entries.
    runOnWriter([] {}, true);
}

// Copying on the writer thread keeps new lines out of the file meanwhile; they wait in the queue
// until the copy ends.
std::optional<QString> SessionLog::exportTo(const QString& destination) {
    std::optional<QString> failure;
    runOnWriter(
        [&] {
            const QString source = filePath();
            if (fd_ >= 0 && ::fsync(fd_) != 0) {
                failure = QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            std::error_code ignored;
            // Compares the files themselves, so a link to the session's file is recognised too. A
            // destination that does not exist yet yields false with an error, which is ignored,
            // and the copy goes ahead.
            if (std::filesystem::equivalent(QFile::encodeName(source).toStdString(),
                                            QFile::encodeName(destination).toStdString(), ignored)) {
                return;  // the destination is this session's file: it already holds everything
            }
            QFile in(source);
            if (!in.open(QIODevice::ReadOnly)) {
                failure = in.errorString();
                return;
            }
            FileOps::AtomicWrite out(destination);
            if ((failure = out.open())) return;
            while (!in.atEnd()) {
                const QByteArray chunk = in.read(1 << 16);
                // An empty chunk alone is not a failure; the device's error state decides.
                if (chunk.isEmpty() && in.error() != QFile::NoError) {
                    failure = in.errorString();
                    return;
                }
                if ((failure = out.append(chunk))) return;
            }
            failure = out.commit();
        },
        true);
    return failure;
}

std::optional<QString> SessionLog::previousSession() const {
    QStringList earlier;
    for (const QString& name : sessionFiles(directory_)) {
        // Leaves out this session's own file and any that sort after it, as can happen when the
        // clock was set back. A session numbered "_2" finds the plain name of the same second.
        if (name < fileName_) earlier.append(name);
    }
    if (earlier.isEmpty()) return std::nullopt;
    return directory_ + QLatin1Char('/') + *std::max_element(earlier.begin(), earlier.end());
}
