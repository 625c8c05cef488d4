#include "Support/FileOps.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace FileOps {

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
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

}  // namespace FileOps
