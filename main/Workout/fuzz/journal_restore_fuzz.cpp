// The application's restore at launch over a folder of journal files as a crash, a full disk or anything else
// may leave them: it never crashes, removes only files that never held a workout, leaves every other file it
// does not restore as it was, reads no file above its size limit, and a restored workout takes a later write
// (its note) that the next launch reads back.
//
// Input: up to four files separated by the byte 0x1E, in the order of `kNames` (the last name is not a
// journal's and must never be touched).
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Workout/WorkoutJournal.hpp"
#include "recording/workout_journal.hpp"
#include "recording/workout_payload.hpp"
#include "recording/workout_recording.hpp"

namespace {

constexpr qint64 kLargest = 4096;
const char* const kNames[] = {"0a000000-0000-4000-8000-000000000001.journal", "odd name.journal",
                              "0a000000-0000-4000-8000-000000000002.journal", "notes.txt"};

// A failed write is never tried again here: nothing fails on the fuzzer's own folder.
class NoTimers final : public Scheduler {
public:
    void post(Task task) override { task(); }
    ScheduledTask after(double, Task) override { return {}; }
    ScheduledTask every(double, Task) override { return {}; }
};

void check(bool holds) {
    if (!holds) std::abort();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the restore must do with one file: remove it, leave it as it was, or it may restore it.
enum class Fate { Removed, Left, MayRestore };

Fate fateOf(const char* name, const QByteArray& text) {
    if (!QByteArray(name).endsWith(".journal") || text.size() > kLargest) return Fate::Left;
    const auto read = recording::read_journal(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    if (!read) return read.error().kind == recording::JournalError::Kind::Empty ? Fate::Removed : Fate::Left;
    if (!read->recording->is_empty() && read->recording->payload().elapsed_time >= 1) return Fate::MayRestore;
    return read->damage ? Fate::Left : Fate::Removed;
}

QString folderForRun() {
    // Each run syncs what it writes: a folder in memory keeps the fuzzer fast.
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/journal-fuzz-XXXXXX")
                                                     : QDir::temp().filePath(QStringLiteral("journal-fuzz-XXXXXX"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static int argc = 1;
    static char name[] = "journal_restore_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QList<QByteArray> pieces = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split('\x1e');
    QTemporaryDir dir(folderForRun());
    check(dir.isValid());
    const QDir folder(dir.path());
    std::vector<QByteArray> texts;
    for (qsizetype i = 0; i < pieces.size() && i < qsizetype(std::size(kNames)); ++i) {
        QFile file(folder.filePath(QLatin1String(kNames[i])));
        check(file.open(QIODevice::WriteOnly) && file.write(pieces[i]) == pieces[i].size());
        texts.push_back(pieces[i]);
    }

    NoTimers timers;
    std::string restoredId;
    std::string expectedPayload;
    {
        WorkoutJournal journal(folder.path(), timers, kLargest);
        const WorkoutJournal::Restored restored = journal.restore();
        journal.waitUntilWritten();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const QString path = folder.filePath(QLatin1String(kNames[i]));
            switch (fateOf(kNames[i], texts[i])) {
            case Fate::Removed: check(!QFile::exists(path)); break;
            case Fate::Left: check(contents(path) == texts[i]); break;
            case Fate::MayRestore:
                // The one restored loses only a torn last record; the others wait for a later launch untouched.
                check(texts[i].startsWith(contents(path)));
                break;
            }
        }
        if (!restored.recording) return 0;
        check(restored.lostSeconds >= 0);
        restored.recording->set_note(restored.recording->note() + " and a note written after the restore");
        journal.write(restored.recording);
        journal.waitUntilWritten();
        check(journal.holds(restored.recording));
        check(journal.notice().isEmpty() || journal.notice().startsWith(QStringLiteral("A workout journal")) ||
              journal.notice().startsWith(QStringLiteral("Workout journals")));
        restoredId = restored.recording->workout_id();
        expectedPayload = recording::workout_payload_json(restored.recording->payload());
    }
    // The next launch finds the same workout with its note, unless the note made its file too large to read.
    for (const char* name : kNames) {
        if (QFile(folder.filePath(QLatin1String(name))).size() > kLargest) return 0;
    }
    WorkoutJournal again(folder.path(), timers, kLargest);
    const WorkoutJournal::Restored second = again.restore();
    check(second.recording != nullptr);
    check(second.recording->workout_id() == restoredId);
    check(recording::workout_payload_json(second.recording->payload()) == expectedPayload);
    return 0;
}
