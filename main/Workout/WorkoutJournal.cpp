/*
 * Turns recordings into journal records, hands them to a file writer and books what the writer
 * reports back. `write` and `remove` only send work off under a ticket; `collect` matches each
 * outcome to its ticket and moves the entry or removal on. An entry's marks carry the state:
 * `planned` runs ahead as records are made, and `written` follows once they are on disk. `restore`
 * belongs at launch, before the first write, and sets up an entry so that later writes continue
 * the file it read.
 */
#include "Workout/WorkoutJournal.hpp"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include "Support/AppLog.hpp"
#include "Workout/JournalTexts.hpp"
#include "recording/workout_recording.hpp"

namespace {

// While the disk refuses writes, they are tried again this often (a running workout also writes this often).
constexpr double kRetrySeconds = 5.0;

// Whole mebibytes are shown as such, anything else in bytes: 16777216 gives "16 MiB", 4096 gives
// "4096 bytes".
QString sizeText(qint64 bytes) {
    constexpr qint64 mebibyte = 1024 * 1024;
    return bytes % mebibyte == 0 ? QStringLiteral("%1 MiB").arg(bytes / mebibyte) : QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

const QString WorkoutJournal::folderName = QStringLiteral("journal");
const QString WorkoutJournal::fileSuffix = QStringLiteral(".journal");

// The writer's callback only queues `collect` on the thread of `wake_`, so entries and removals
// are not touched from the writer's side. `wake_` is declared before `writer_` and so outlives it:
// the callback has a valid target for as long as the writer exists.
WorkoutJournal::WorkoutJournal(QString folder, Scheduler& scheduler, qint64 largest)
    : folder_(std::move(folder)),
      scheduler_(scheduler),
      largest_(largest),
      writer_([this] { QMetaObject::invokeMethod(&wake_, [this] { collect(); }, Qt::QueuedConnection); }) {}

// The callback goes first: the wait below collects outcomes, and a change of notice must not call
// into an owner that may itself be going away.
WorkoutJournal::~WorkoutJournal() {
    changed_ = nullptr;
    waitUntilWritten();
}

QString WorkoutJournal::pathFor(const recording::WorkoutRecording& recording) const {
    // The application's workout ids are UUIDs; anything else is named by its hash, never used as a path.
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QString name = QString::fromStdString(recording.workout_id());
    if (!uuid.match(name).hasMatch()) {
        name = QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    }
    return QDir(folder_).filePath(name + fileSuffix);
}

// Entries are keyed by the recording's address, which a new recording can get again once the old
// one is freed. The weak owner tells them apart: an entry whose owner is not this recording is
// dropped and a fresh one made, so that the new workout does not continue the old one's file and
// marks.
WorkoutJournal::Entry& WorkoutJournal::entryFor(const Recording& recording) {
    auto it = entries_.find(recording.get());
    if (it != entries_.end() && it->second.owner.lock() != recording) {
        entries_.erase(it);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        Entry entry;
        entry.path = pathFor(*recording);
        entry.mode = recording->mode();
        entry.owner = recording;
        it = entries_.emplace(recording.get(), std::move(entry)).first;
    }
    return it->second;
}

// Finds without creating, for the const queries: null for a null recording, for one without an
// entry, and for a stale entry at a reused address.
const WorkoutJournal::Entry* WorkoutJournal::liveEntry(const Recording& recording) const {
    const auto it = recording ? entries_.find(recording.get()) : entries_.end();
    return it != entries_.end() && it->second.owner.lock() == recording ? &it->second : nullptr;
}

void WorkoutJournal::write(const Recording& recording) {
    // Checked by path, not by address, so another recording object with the same workout id is
    // refused too.
    if (!recording || removed_.contains(pathFor(*recording))) return;
    // Outcomes come first: a failed append moves `planned` back, and the records made next must
    // start from there.
    collect();
    send(entryFor(recording), *recording);
}

// `journal_records` gives what the recording holds beyond the mark and moves the mark up to it, so
// each call yields only what is new. With an append on its way the bytes join `waiting`, which
// keeps the file's records in order.
void WorkoutJournal::send(Entry& entry, const recording::WorkoutRecording& recording) {
    const std::string records = recording::journal_records(recording, entry.planned);
    if (records.empty()) return;
    if (entry.sending) entry.waiting += QByteArray::fromStdString(records);
    else dispatch(entry, QByteArray::fromStdString(records));
}

void WorkoutJournal::dispatch(Entry& entry, QByteArray bytes) {
    // Appends and removals draw from one counter, so a ticket belongs to one of them at most. The
    // count starts at 1.
    entry.sending = ++lastTicket_;
    // Remembered apart from `planned`, which moves on when more records are made before this
    // append is reported.
    entry.sendingMark = entry.planned;
    // Nothing written yet: the records begin with the header, and make the file.
    writer_.append(entry.path, std::move(bytes), *entry.sending, entry.written.header_written ? entry.size : 0);
}

void WorkoutJournal::dispatch(Removal& removal) {
    removal.sending = ++lastTicket_;
    writer_.remove(removal.path, *removal.sending);
}

void WorkoutJournal::collect() {
    // Taken before anything changes, for `announce` to compare with at the end.
    const QString before = notice();
    bool failed = false;
    for (JournalFileWriter::Outcome& outcome : writer_.takeOutcomes()) {
        const auto removal = std::find_if(removals_.begin(), removals_.end(),
                                          [&outcome](const Removal& r) { return r.sending == outcome.ticket; });
        if (removal != removals_.end()) {
            if (!outcome.error) {
                removals_.erase(removal);
                continue;
            }
            // Still on disk: the workout would come back at the next launch, so it is tried again later.
            removal->sending.reset();
            removal->failure = *outcome.error;
            failed = true;
            continue;
        }
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [&outcome](const auto& item) { return item.second.sending == outcome.ticket; });
        if (it == entries_.end()) continue;  // removed meanwhile
        Entry& entry = it->second;
        // Cleared before the cases below, since `send` would otherwise put the records into
        // `waiting` behind an append that is already over.
        entry.sending.reset();
        if (outcome.lost) {
            // Nothing of it can be counted on: all of it, from the header, goes again now.
            entry.written = {};
            entry.planned = {};
            entry.size = 0;
            entry.waiting.clear();
            if (const Recording owner = entry.owner.lock()) send(entry, *owner);
            continue;
        }
        if (outcome.error) {
            // Taken back by the writer: what it held, and what waited after it, is asked for again later.
            entry.failure = *outcome.error;
            // With A on disk, B on its way and C waiting, a failure of B sets the mark back to A.
            // The next `send` then makes B and C anew from the recording, which is why the waiting
            // bytes can be dropped.
            entry.planned = entry.written;
            entry.waiting.clear();
            failed = true;
            continue;
        }
        // Not `planned`, which may already cover the waiting records that go out below.
        entry.written = entry.sendingMark;
        entry.size = outcome.size;
        entry.failure.clear();
        if (!entry.waiting.isEmpty()) dispatch(entry, std::exchange(entry.waiting, {}));
    }
    // One timer serves all failures, entries and removals alike; failures that come while it is
    // set join that retry.
    if (failed && !retryScheduled_) {
        retryScheduled_ = true;
        retry_ = scheduler_.after(kRetrySeconds, [this] {
            // Cleared first, because `retryFailed` collects and may have to set the next timer.
            retryScheduled_ = false;
            retryFailed();
        });
    }
    announce(before);
}

void WorkoutJournal::retryFailed() {
    collect();
    for (auto& [key, entry] : entries_) {
        // A failure text stays until an append works, so it marks the entries still owing a retry.
        if (entry.failure.isEmpty()) continue;
        if (const Recording owner = entry.owner.lock()) send(entry, *owner);
    }
    for (Removal& removal : removals_) {
        // One whose new try is already on its way is left to report first.
        if (!removal.failure.isEmpty() && !removal.sending) dispatch(removal);
    }
}

void WorkoutJournal::remove(const Recording& recording) {
    if (!recording) return;
    const auto it = entries_.find(recording.get());
    if (it == entries_.end()) return;
    const QString before = notice();
    // Noted before the entry goes, as its path is read from there; from now on `write` refuses
    // this path.
    removed_.insert(it->second.path);
    Removal& removal = removals_.emplace_back(Removal{it->second.path, std::nullopt, {}});
    // An append still on its way then finds no entry when it is reported, and `collect` passes
    // over it.
    entries_.erase(it);
    dispatch(removal);
    announce(before);
}

bool WorkoutJournal::holds(const Recording& recording) const {
    const Entry* entry = liveEntry(recording);
    if (!entry || entry->sending || !entry->failure.isEmpty()) return false;
    // A copy, because `journal_records` moves the mark it is given and a query must leave the
    // entry as it is. No records beyond it means the file has everything.
    recording::JournalMark mark = entry->written;
    return recording::journal_records(*recording, mark).empty();
}

QString WorkoutJournal::trouble(const Recording& recording) const {
    const Entry* entry = liveEntry(recording);
    return entry && !entry->failure.isEmpty() ? JournalTexts::notSaved(entry->mode, entry->failure) : QString();
}

QString WorkoutJournal::notice() const {
    for (const auto& [key, entry] : entries_) {
        // An entry whose recording is gone has nothing left to save, so its failure is no longer
        // shown.
        if (!entry.failure.isEmpty() && !entry.owner.expired()) return JournalTexts::notSaved(entry.mode, entry.failure);
    }
    for (const Removal& removal : removals_) {
        if (!removal.failure.isEmpty()) return JournalTexts::notRemoved(removal.failure);
    }
    return unread_.isEmpty() ? QString() : JournalTexts::unreadable(unread_);
}

void WorkoutJournal::announce(const QString& before) {
    if (changed_ && notice() != before) changed_();
}

// One wait is not enough: collecting can send waiting records, or a lost journal as a whole, and
// those need another round. Failed work has no ticket and waits for the timer, so a disk that
// refuses writes does not hold the loop.
void WorkoutJournal::waitUntilWritten() {
    for (;;) {
        writer_.waitUntilDone();
        collect();
        if (std::none_of(entries_.begin(), entries_.end(), [](const auto& item) { return item.second.sending; }) &&
            std::none_of(removals_.begin(), removals_.end(), [](const Removal& removal) { return removal.sending; })) {
            return;
        }
    }
}

void WorkoutJournal::leaveUnread(const QString& path, const QString& reason) {
    appWarn("workout", QStringLiteral("The workout journal %1 could not be read and is left alone: %2").arg(path, reason));
    // The log gets the full path, the notice only the file name.
    unread_ << QFileInfo(path).fileName();
}

// Reads the journals in name order, sorts out those that cannot or need not be restored, and keeps
// the latest started. Only that one gets an entry; the other readable workouts stay on disk
// untouched.
WorkoutJournal::Restored WorkoutJournal::restore() {
    struct Found {
        QString path;
        recording::RestoredJournal journal;
        qint64 size = 0;  // what was read
    };
    std::optional<Found> newest;
    const QDir folder(folder_);
    const QStringList names = folder.entryList({QStringLiteral("*") + fileSuffix}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            leaveUnread(path, file.errorString());
            continue;
        }
        // The size is checked before reading, and nothing beyond it is read should the file grow meanwhile.
        const QByteArray text = file.size() > largest_ ? QByteArray() : file.read(largest_ + 1);
        // Up to one byte over the limit is read, so a file that grew after the first check still
        // shows: with a limit of 4096, a text of 4097 bytes is refused.
        if (file.size() > largest_ || text.size() > largest_) {
            leaveUnread(path, QStringLiteral("it is larger than %1").arg(sizeText(largest_)));
            continue;
        }
        auto read = recording::read_journal(std::string_view(text.constData(), static_cast<size_t>(text.size())));
        if (!read) {
            if (read.error().kind == recording::JournalError::Kind::Empty) writer_.remove(path);
            else leaveUnread(path, QString::fromStdString(read.error().description));
            continue;
        }
        const auto& restored = read->recording;
        // Only a workout that would have become a pending push when it stopped is worth keeping.
        if (restored->is_empty() || restored->payload().elapsed_time < 1) {
            // A journal with damaged records may have held more than can be read: it stays.
            if (read->damage) leaveUnread(path, QString::fromStdString(*read->damage));
            else writer_.remove(path);
            continue;
        }
        if (read->damage) {
            appWarn("workout", QStringLiteral("The workout journal %1 has %2 damaged records, skipped (%3); %4 s could not be read")
                                   .arg(path)
                                   .arg(read->skipped_records)
                                   .arg(QString::fromStdString(*read->damage))
                                   .arg(read->lost_seconds));
        }
        // On equal start times the file first by name stays.
        if (!newest || restored->started_at() > newest->journal.recording->started_at()) {
            newest = Found{path, std::move(read).value(), text.size()};
        }
    }
    if (!newest) return {};
    Recording recording = newest->journal.recording;
    // Later records (a note) start on a line of their own; when the cut fails, the writer starts them so.
    if (newest->journal.torn_bytes > 0) {
        QFile file(newest->path);
        if (file.open(QIODevice::ReadWrite)) file.resize(file.size() - static_cast<qint64>(newest->journal.torn_bytes));
    }
    // The path is then replaced by that of the file read, whose name need not be the one `pathFor`
    // gives.
    Entry& entry = entryFor(recording);
    entry.path = newest->path;
    // What the file holds counts as written: later writes (a note) append to it.
    recording::journal_records(*recording, entry.written);
    // Both marks start level, so the next `write` sends only what is added from here on.
    entry.planned = entry.written;
    // The length without the torn end: 1000 bytes read with 40 torn give 960, whether or not the
    // cut above worked.
    entry.size = newest->size - static_cast<qint64>(newest->journal.torn_bytes);
    return {recording, newest->journal.lost_seconds};
}
