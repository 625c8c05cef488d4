#include "Workout/JournalFileWriter.hpp"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/AppLog.hpp"

namespace {

QString lastError(int error = errno) { return QString::fromLocal8Bit(std::strerror(error)); }

// Makes a file's appearance or removal in `folder` survive a power cut.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// What an append met.
struct Appended {
    std::optional<QString> error;
    std::optional<QString> lost;  // how the file no longer holds what was written to it
    qint64 size = 0;              // the file's length once the append is in

    static Appended failed(QString error) { return {std::move(error), std::nullopt, 0}; }
    static Appended lostFile(QString how) { return {std::nullopt, std::move(how), 0}; }
    static Appended done(qint64 size) { return {std::nullopt, std::nullopt, size}; }
};

// Appends to a file that holds at least `held` bytes and syncs, or takes the append back. A file that is gone,
// or holds fewer bytes, is left as it is: the bytes would follow a journal without its beginning.
Appended appendDurably(const QString& path, const QByteArray& bytes, qint64 held) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Appended::lostFile(QStringLiteral("is gone")) : Appended::failed(lastError());
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const QString error = lastError();
        ::close(fd);
        return Appended::failed(error);
    }
    if (before.st_size < held) {
        ::close(fd);
        const QString how = QStringLiteral("holds %1 of the %2 bytes written to it").arg(before.st_size).arg(held);
        return Appended::lostFile(how);
    }
    // What an earlier failure could not take back stays a line of its own.
    char last = '\n';
    const bool torn = before.st_size > 0 && ::pread(fd, &last, 1, before.st_size - 1) == 1 && last != '\n';
    const bool written = (!torn || writeAll(fd, "\n", 1)) && writeAll(fd, bytes.constData(), bytes.size()) &&
                         ::fsync(fd) == 0;
    if (!written) {
        const QString error = lastError();
        // Taken back, so that the records written again later follow whole ones.
        if (::ftruncate(fd, before.st_size) == 0) ::fsync(fd);
        ::close(fd);
        return Appended::failed(error);
    }
    ::close(fd);
    return Appended::done(before.st_size + (torn ? 1 : 0) + bytes.size());
}

// Writes a whole file, its folder made when needed: a temporary file beside it takes its place once on disk, so
// that what the file held stays until then.
Appended writeWhole(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.absoluteDir().exists()) info.absoluteDir().mkpath(QStringLiteral("."));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray temporary = name + ".new";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Appended::failed(lastError());
    std::optional<QString> error;
    if (!writeAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0) error = lastError();
    ::close(fd);
    if (!error && ::rename(temporary.constData(), name.constData()) != 0) error = lastError();
    if (error) {
        ::unlink(temporary.constData());
        return Appended::failed(*error);
    }
    syncFolder(info.absolutePath());
    return Appended::done(bytes.size());
}

}  // namespace

JournalFileWriter::JournalFileWriter(std::function<void()> outcomeReady)
    : outcomeReady_(std::move(outcomeReady)), worker_([this] { run(); }) {}

JournalFileWriter::~JournalFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void JournalFileWriter::append(const QString& path, QByteArray bytes, std::uint64_t ticket, qint64 held) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, std::move(bytes), ticket, held, false});
    }
    wake_.notify_one();
}

void JournalFileWriter::remove(const QString& path, std::uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        // Never made again, nor its folder, by a write that would be removed after it.
        std::erase_if(jobs_, [&path](const Job& job) { return !job.remove && job.path == path; });
        jobs_.push_back({path, {}, ticket, 0, true});
    }
    wake_.notify_one();
}

void JournalFileWriter::waitUntilDone() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::vector<JournalFileWriter::Outcome> JournalFileWriter::takeOutcomes() {
    std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
}

void JournalFileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, with everything done
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        Outcome outcome = perform(job);
        outcome.ticket = job.ticket;
        lock.lock();
        const bool awaited = !job.remove || job.ticket != 0;
        if (awaited) outcomes_.push_back(std::move(outcome));
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
        if (awaited && outcomeReady_) {
            lock.unlock();
            outcomeReady_();
            lock.lock();
        }
    }
}

JournalFileWriter::Outcome JournalFileWriter::perform(const Job& job) {
    Outcome outcome;
    if (job.remove) {
        const QString folder = QFileInfo(job.path).absolutePath();
        struct stat there {};
        if (::unlink(QFile::encodeName(job.path).constData()) == 0) syncFolder(folder);
        else if (errno != ENOENT) outcome.error = lastError();
        // Without its folder the file may only be away, and come back with it.
        else if (::stat(QFile::encodeName(folder).constData(), &there) != 0 || !S_ISDIR(there.st_mode)) {
            outcome.error = lastError(ENOENT);
        }
    } else {
        Appended appended =
            job.held > 0 ? appendDurably(job.path, job.bytes, job.held) : writeWhole(job.path, job.bytes);
        outcome.error = std::move(appended.error);
        outcome.lost = appended.lost.has_value();
        outcome.size = appended.size;
        if (appended.lost) {
            appWarn("workout", QStringLiteral("The workout journal %1 %2: it is written again from its start")
                                   .arg(job.path, *appended.lost));
        }
    }
    if (!outcome.error) {
        failingPaths_.remove(job.path);
        return outcome;
    }
    if (!failingPaths_.contains(job.path)) {
        failingPaths_.insert(job.path);
        const QString what = job.remove ? QStringLiteral("remove") : QStringLiteral("write");
        appWarn("workout", QStringLiteral("Cannot %1 the workout journal %2: %3").arg(what, job.path, *outcome.error));
    }
    return outcome;
}
