#include "Support/FileOps.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace FileOps {

std::optional<QString> AtomicWrite::open() {
    // Unbuffered: every byte reaches the file in `append`, where a failure is met. Bytes left in a buffer would
    // be written by QSaveFile's commit, which replaces the target even when that last write fails.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file_.errorString();
    return std::nullopt;
}

std::optional<QString> AtomicWrite::append(QByteArrayView bytes) {
    // A short write carries no reason: the next one meets the error itself and tells it.
    while (!bytes.isEmpty()) {
        const qint64 written = file_.write(bytes.data(), bytes.size());
        if (written <= 0) return fail(file_.errorString());
        bytes = bytes.sliced(written);
    }
    return std::nullopt;
}

std::optional<QString> AtomicWrite::commit() {
    // On the disk before it takes the target's place: QSaveFile syncs as well, but goes on when that fails.
    if (::fsync(file_.handle()) != 0) {
        const int error = errno;
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    }
    if (!file_.commit()) return file_.errorString();
    return std::nullopt;
}

// The temporary file goes with the object, unless it was committed.
std::optional<QString> AtomicWrite::fail(const QString& error) {
    file_.cancelWriting();
    return error;
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    AtomicWrite file(path);
    if (std::optional<QString> failure = file.open()) return failure;
    if (std::optional<QString> failure = file.append(bytes)) return failure;
    return file.commit();
}

std::optional<QString> removeFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isSymLink() && !file.exists()) return std::nullopt;
    if (!file.remove()) return file.errorString();
    return std::nullopt;
}

std::optional<QString> moveToTrash(const QString& path) {
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder)) {
        return QStringLiteral("Cannot create the folder for the Trash: ") + dataFolder;
    }
    QFile file(path);
    if (!file.moveToTrash()) return file.errorString();
    return std::nullopt;
}

std::optional<QString> makeFolder(const QString& path) {
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    if (error) return QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

QString firstExistingFolder(std::initializer_list<QStandardPaths::StandardLocation> locations) {
    for (const QStandardPaths::StandardLocation location : locations) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    }
    return QDir::homePath();
}

}  // namespace FileOps
