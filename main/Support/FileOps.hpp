#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <initializer_list>
#include <optional>

// File writes of the application. A write goes to a temporary file beside the target and replaces the target
// only when complete, so a reader never sees half a file and a failed write leaves the old one in place.
namespace FileOps {

// One file written through a temporary file beside it: the target is replaced only by `commit`, once every
// byte is on the disk. Each step answers the error text on failure; a failed step drops the temporary file and
// leaves the target as it was. Dropped without a commit, nothing changes.
class AtomicWrite {
public:
    explicit AtomicWrite(const QString& path) : file_(path) {}
    std::optional<QString> open();
    std::optional<QString> append(QByteArrayView bytes);
    std::optional<QString> commit();

private:
    std::optional<QString> fail(const QString& error);

    QSaveFile file_;
};

// Writes `bytes` to `path` atomically; answers the error text on failure.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);

// Removes the file at `path`; a missing file is no error. Answers the error text on failure.
std::optional<QString> removeFile(const QString& path);

// Moves the file at `path` to the user's Trash (in the XDG data folder, which is created when missing: without
// it the move would leave the file in "files" and "info" folders of the working directory or the disk's top);
// answers the error text on failure.
std::optional<QString> moveToTrash(const QString& path);

// Creates the folder at `path` with any missing parents; answers the system's reason on failure.
std::optional<QString> makeFolder(const QString& path);

// The first of these standard folders that exists, else the home folder: where a save dialog starts.
QString firstExistingFolder(std::initializer_list<QStandardPaths::StandardLocation> locations);

}  // namespace FileOps
