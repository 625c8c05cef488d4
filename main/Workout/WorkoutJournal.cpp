#include "Workout/WorkoutJournal.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "Support/AppLog.hpp"
#include "recording/workout_recording.hpp"

const QString WorkoutJournal::folderName = QStringLiteral("journal");
const QString WorkoutJournal::fileSuffix = QStringLiteral(".journal");

WorkoutJournal::WorkoutJournal(QString folder) : folder_(std::move(folder)) {}

QString WorkoutJournal::pathFor(const recording::WorkoutRecording& recording) const {
    // The application's workout ids are UUIDs; anything else is named by its hash, never used as a path.
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QString name = QString::fromStdString(recording.workout_id());
    if (!uuid.match(name).hasMatch()) {
        name = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    return QDir(folder_).filePath(name + fileSuffix);
}

void WorkoutJournal::write(const Recording& recording) {
    if (!recording) return;
    auto it = entries_.find(recording.get());
    if (it != entries_.end() && it->second.owner.lock() != recording) {
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) it = entries_.emplace(recording.get(), Entry{pathFor(*recording), {}, recording}).first;
    writer_.append(it->second.path, QByteArray::fromStdString(recording::journal_records(*recording, it->second.mark)));
}

void WorkoutJournal::remove(const Recording& recording) {
    if (!recording) return;
    const auto it = entries_.find(recording.get());
    if (it == entries_.end()) return;
    writer_.remove(it->second.path);
    entries_.erase(it);
}

bool WorkoutJournal::holds(const Recording& recording) const {
    const auto it = recording ? entries_.find(recording.get()) : entries_.end();
    return it != entries_.end() && it->second.owner.lock() == recording;
}

WorkoutJournal::Recording WorkoutJournal::restore() {
    struct Found {
        QString path;
        recording::RestoredJournal journal;
    };
    std::optional<Found> newest;
    const QStringList names = QDir(folder_).entryList({QStringLiteral("*") + fileSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = QDir(folder_).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            appWarn("workout", QStringLiteral("Cannot read the workout journal %1: %2").arg(path, file.errorString()));
            continue;
        }
        const QByteArray text = file.readAll();
        auto read = recording::read_journal(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        if (!read) {
            if (read.error().kind == recording::JournalError::Kind::Empty) {
                writer_.remove(path);
            } else {
                appWarn("workout", QStringLiteral("Not a workout journal, left alone: %1").arg(path));
            }
            continue;
        }
        if (read->damage) {
            appWarn("workout", QStringLiteral("Workout journal %1 read up to a damaged record (%2)")
                                   .arg(path, QString::fromStdString(*read->damage)));
        }
        const auto& restored = read->recording;
        // Only a workout that would have become a pending push when it stopped is worth keeping.
        if (restored->is_empty() || restored->payload().elapsed_time < 1) {
            writer_.remove(path);
            continue;
        }
        if (!newest || restored->started_at() > newest->journal.recording->started_at()) {
            newest = Found{path, std::move(read).value()};
        }
    }
    if (!newest) return nullptr;
    Recording recording = newest->journal.recording;
    // Later records (a note) must start on a line of their own.
    if (newest->journal.torn_bytes > 0) {
        QFile file(newest->path);
        if (file.open(QIODevice::ReadWrite)) file.resize(file.size() - static_cast<qint64>(newest->journal.torn_bytes));
    }
    Entry entry{newest->path, {}, recording};
    // What the file holds counts as written: later writes (a note) append to it.
    recording::journal_records(*recording, entry.mark);
    entries_.emplace(recording.get(), std::move(entry));
    return recording;
}
