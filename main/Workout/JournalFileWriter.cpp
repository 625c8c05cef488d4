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

QString lastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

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

// Appends and syncs, or takes the append back; answers the error text on failure.
std::optional<QString> appendDurably(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return lastError();
    struct stat before {};
    if (::fstat(fd, &before) != 0) {
        const QString error = lastError();
        ::close(fd);
        return error;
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
        return error;
    }
    ::close(fd);
    if (before.st_size == 0) syncFolder(QFileInfo(path).absolutePath());
    return std::nullopt;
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

void JournalFileWriter::append(const QString& path, QByteArray bytes, std::uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, std::move(bytes), ticket, false});
    }
    wake_.notify_one();
}

void JournalFileWriter::remove(const QString& path, std::uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, {}, ticket, true});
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
        std::optional<QString> error = perform(job);
        lock.lock();
        const bool awaited = !job.remove || job.ticket != 0;
        if (awaited) outcomes_.push_back({job.ticket, std::move(error)});
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
        if (awaited && outcomeReady_) {
            lock.unlock();
            outcomeReady_();
            lock.lock();
        }
    }
}

std::optional<QString> JournalFileWriter::perform(const Job& job) {
    std::optional<QString> error;
    if (job.remove) {
        if (::unlink(QFile::encodeName(job.path).constData()) == 0) syncFolder(QFileInfo(job.path).absolutePath());
        else if (errno != ENOENT) error = lastError();
    } else {
        if (!QFileInfo(job.path).absoluteDir().exists()) QFileInfo(job.path).absoluteDir().mkpath(QStringLiteral("."));
        error = appendDurably(job.path, job.bytes);
    }
    if (!error) {
        failingPaths_.remove(job.path);
        return error;
    }
    if (!failingPaths_.contains(job.path)) {
        failingPaths_.insert(job.path);
        const QString what = job.remove ? QStringLiteral("remove") : QStringLiteral("write");
        appWarn("workout", QStringLiteral("Cannot %1 the workout journal %2: %3").arg(what, job.path, *error));
    }
    return error;
}
