#include "PlanLibrary/PlanLibrary.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/AppPaths.hpp"
#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"
#include "text/utf8.hpp"

namespace PlanLibrary {

const SettingKey<qint64> ftpKey{QStringLiteral("ftpWatts"), 0};

namespace {

QString lowerSuffix(const QString& path) { return QFileInfo(path).suffix().toLower(); }

bool isRegular(const struct stat& status) { return S_ISREG(status.st_mode); }

// The whole file, only when the entry (links followed) is a regular file. The entry is checked before it is
// opened, and the opened file once more, so a FIFO or a device never blocks or is read.
std::optional<QByteArray> readRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0 || !isRegular(status)) return std::nullopt;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (::fstat(fd, &status) != 0 || !isRegular(status)) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// Well-formed input passes the lossy decoder unchanged; anything else was not UTF-8.
bool isUtf8(std::string_view bytes) { return text::decode_utf8_lossy(bytes) == bytes; }

}  // namespace

QString directory() { return AppPaths::config() + QStringLiteral("/workouts"); }

QStringList list(const QString& folder, bool zwo) {
    // Hidden entries are left out; folders and other entries with a plan file's name count like files.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    struct Entry {
        QList<uint> key;  // the canonically composed name's code points
        QString path;
    };
    std::vector<Entry> kept;
    for (const QFileInfo& entry : entries) {
        const QString suffix = entry.suffix().toLower();
        if (suffix != QStringLiteral("json") && !(zwo && suffix == QStringLiteral("zwo"))) continue;
        kept.push_back({entry.fileName().normalized(QString::NormalizationForm_C).toUcs4(), entry.filePath()});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    QStringList paths;
    for (const Entry& entry : kept) paths << entry.path;
    return paths;
}

bool isZwo(const QString& path) { return lowerSuffix(path) == QStringLiteral("zwo"); }

QString fallbackName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? name : name.left(dot);
}

plan::PlanResult load(const QString& path, const Settings& settings) {
    const std::optional<QByteArray> bytes = readRegularFile(path);
    const std::string text = bytes ? bytes->toStdString() : std::string();
    if (!bytes || !isUtf8(text)) {
        appWarn("plan", QStringLiteral("Cannot read ") + cleanOutsideText(path));
        return Err{plan::PlanError::invalid("Cannot read " + QFileInfo(path).fileName().toStdString())};
    }
    const std::string name = fallbackName(path).toStdString();
    if (isZwo(path)) {
        const qint64 ftp = settings.value(ftpKey);
        return plan::WorkoutPlan::from_zwo(text, name, ftp >= 1 ? std::optional<double>(double(ftp)) : std::nullopt);
    }
    return plan::WorkoutPlan::from_json(text, name);
}

}  // namespace PlanLibrary
