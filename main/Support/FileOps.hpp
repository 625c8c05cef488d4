#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// File writes of the application. A write goes to a temporary file beside the target and replaces the target
// only when complete, so a reader never sees half a file and a failed write leaves the old one in place.
namespace FileOps {

// Writes `bytes` to `path` atomically; answers the error text on failure.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);

// Removes the file at `path`; a missing file is no error. Answers the error text on failure.
std::optional<QString> removeFile(const QString& path);

// Moves the file at `path` to the user's Trash (in the XDG data folder, which is created when missing: without
// it the move would leave the file in "files" and "info" folders of the working directory or the disk's top);
// answers the error text on failure.
std::optional<QString> moveToTrash(const QString& path);

}  // namespace FileOps
