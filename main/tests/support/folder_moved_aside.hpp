#pragma once
// A spell in which a folder is not there (a sync tool, or a home folder away for a while): it is moved aside with
// nothing in its place, then comes back.
#include <QDir>
#include <QString>
#include <utility>

namespace testing_support {

class FolderMovedAside {
public:
    explicit FolderMovedAside(QString folder) : folder_(std::move(folder)) { QDir().rename(folder_, away()); }
    virtual ~FolderMovedAside() { QDir().rename(away(), folder_); }
    FolderMovedAside(const FolderMovedAside&) = delete;
    FolderMovedAside& operator=(const FolderMovedAside&) = delete;

    // Where the folder waits meanwhile.
    QString away() const { return folder_ + QStringLiteral(".away"); }

protected:
    QString folder_;
};

}  // namespace testing_support
