#pragma once
// A spell in which every path through a folder fails (ENOTDIR, also for root and without mounts or file modes):
// while it lasts, the folder is moved aside and a plain file stands in its place; then it comes back.
#include <QFile>
#include <QString>
#include <utility>

#include "support/folder_moved_aside.hpp"

namespace testing_support {

class FolderSwappedForAFile : public FolderMovedAside {
public:
    explicit FolderSwappedForAFile(QString folder) : FolderMovedAside(std::move(folder)) {
        QFile file(folder_);
        (void)file.open(QIODevice::WriteOnly);
    }
    ~FolderSwappedForAFile() override { QFile::remove(folder_); }
};

}  // namespace testing_support
