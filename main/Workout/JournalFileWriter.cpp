#include "Workout/JournalFileWriter.hpp"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Support/AppLog.hpp"

namespace {

// Makes a file's appearance or removal in `folder` survive a power cut.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Appends and syncs; answers the error text on failure.
std::optional<QString> appendDurably(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    const bool existed = ::access(name.constData(), F_OK) == 0;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return error;
        }
        data += written;
        left -= written;
    }
    const bool synced = ::fsync(fd) == 0;
    const QString syncError = synced ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (!synced) return syncError;
    if (!existed) syncFolder(QFileInfo(path).absolutePath());
    return std::nullopt;
}

}  // namespace

JournalFileWriter::JournalFileWriter() : worker_([this] { run(); }) {}

JournalFileWriter::~JournalFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void JournalFileWriter::append(const QString& path, QByteArray bytes) {
    if (bytes.isEmpty()) return;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, std::move(bytes), false});
    }
    wake_.notify_one();
}

void JournalFileWriter::remove(const QString& path) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({path, {}, true});
    }
    wake_.notify_one();
}

void JournalFileWriter::waitUntilDone() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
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
        perform(job);
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void JournalFileWriter::perform(const Job& job) {
    std::optional<QString> error;
    if (job.remove) {
        if (::unlink(QFile::encodeName(job.path).constData()) == 0) syncFolder(QFileInfo(job.path).absolutePath());
        else if (errno != ENOENT) error = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        if (!QFileInfo(job.path).absoluteDir().exists()) QFileInfo(job.path).absoluteDir().mkpath(QStringLiteral("."));
        error = appendDurably(job.path, job.bytes);
    }
    if (!error || job.path == lastFailedPath_) return;
    lastFailedPath_ = job.path;
    const QString what = job.remove ? QStringLiteral("remove") : QStringLiteral("write");
    appWarn("workout", QStringLiteral("Cannot %1 the workout journal %2: %3").arg(what, job.path, *error));
}
