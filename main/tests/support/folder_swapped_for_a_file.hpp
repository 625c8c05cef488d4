#pragma once
// A spell in which every path through a folder fails (ENOTDIR, also for root and without mounts or file modes):
// while it lasts, the folder is moved aside and a plain file stands in its place; then it comes back.
#include <QDir>
#include <QFile>
#include <QString>
#include <utility>

namespace testing_support {

class FolderSwappedForAFile {
public:
    explicit FolderSwappedForAFile(QString folder) : folder_(std::move(folder)) {
        QDir().rename(folder_, away());
        QFile file(folder_);
        (void)file.open(QIODevice::WriteOnly);
    }
    ~FolderSwappedForAFile() {
        QFile::remove(folder_);
        QDir().rename(away(), folder_);
    }
    FolderSwappedForAFile(const FolderSwappedForAFile&) = delete;
    FolderSwappedForAFile& operator=(const FolderSwappedForAFile&) = delete;

    // Where the folder waits meanwhile.
    QString away() const { return folder_ + QStringLiteral(".away"); }

private:
    QString folder_;
};

}  // namespace testing_support
