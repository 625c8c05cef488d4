#pragma once
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Support/Scheduler.hpp"
#include "Workout/JournalFileWriter.hpp"
#include "recording/workout_journal.hpp"
#include "recording/workout_mode.hpp"

namespace recording {
class WorkoutRecording;
}

// Keeps the running workout and the finished one waiting to be pushed on disk, one append-only journal file
// per workout in the "journal" folder of the configuration folder, so that neither a signal, a crash nor a
// power cut loses more than the last few seconds. The sensor store writes a workout's journal as it records
// (every few seconds, at the stop and when its note changes) and removes it exactly when the recording stops
// being kept; at launch the journal left behind becomes the pending push again.
//
// A record counts as written only once the writer reports it on disk. A failed append is taken back, and what
// it held is written again with the next write or, while nothing else writes, a few seconds later; meanwhile
// `notice` says that the workout is not being saved, and why. A journal whose file went, or lost what was
// written to it (its folder or file removed from outside), is written again whole at once.
//
// A journal counts as removed only once its file is gone with its folder still there (a folder that is not
// there may only be away, and come back with the file): a removal that fails is tried again as failed writes
// are, and meanwhile `notice` says that a finished workout's journal cannot be removed (were the application to
// end now, the workout would be restored at the next launch). Main thread; the files are written off it.
class WorkoutJournal {
public:
    using Recording = std::shared_ptr<recording::WorkoutRecording>;

    static const QString folderName;  // "journal"
    static const QString fileSuffix;  // ".journal"
    // A journal of a ten-hour ride is about half a megabyte: anything larger is not read.
    static constexpr qint64 largestFile = 16 * 1024 * 1024;

    struct Restored {
        Recording recording;
        // The seconds that damaged records of its journal held (they could not be read).
        std::int64_t lostSeconds = 0;
    };

    // `folder`: where the journal files live (made when the first one is written). `scheduler`: when a failed
    // write is tried again. `largest`: files above it are left unread.
    WorkoutJournal(QString folder, Scheduler& scheduler, qint64 largest = largestFile);
    // Returns once every write asked for is on disk or has failed.
    ~WorkoutJournal();

    WorkoutJournal(const WorkoutJournal&) = delete;
    WorkoutJournal& operator=(const WorkoutJournal&) = delete;

    // Appends what `recording` gained since its journal last took a write (its header first).
    void write(const Recording& recording);
    // The recording is no longer kept: its journal goes, after the writes already on their way, and is not written
    // again.
    void remove(const Recording& recording);
    // Everything the recording holds is in its journal on disk.
    bool holds(const Recording& recording) const;

    // At launch: the journal of the newest workout that would have become a pending push, restored and kept on
    // disk. Files that never held a workout (empty, or a header cut short) and journals of workouts that would
    // not have become a pending push are removed; files that cannot be read are left where they are, with a
    // warning. Older journals wait for a later launch.
    Restored restore();

    // What the rider should know about keeping workouts on disk, in one line; empty when nothing. First that
    // the running or pending workout is not being saved and why, then that a journal cannot be removed and why,
    // else which journals could not be read.
    QString notice() const;
    // That the recording is not being saved and why; empty while its journal keeps up.
    QString trouble(const Recording& recording) const;
    // `changed` runs whenever `notice` (and with it a recording's `trouble`) may have changed.
    void onChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // Returns once every write and removal asked for so far is on disk or has failed.
    void waitUntilWritten();

private:
    struct Entry {
        QString path;
        recording::WorkoutMode mode = recording::WorkoutMode::Biking;
        std::weak_ptr<recording::WorkoutRecording> owner;  // an entry outlived by its recording is stale
        recording::JournalMark written;                    // what the file holds
        recording::JournalMark planned;                    // what it holds once the records asked for are in
        qint64 size = 0;                                   // the file's length as the last append left it
        // One append at a time, so that a failed one is never followed by records after it: the records asked
        // for meanwhile wait, and go when it worked.
        std::optional<std::uint64_t> sending;              // the ticket of the append on its way
        recording::JournalMark sendingMark;                // what the file holds once it is in
        QByteArray waiting;
        QString failure;                                   // why the last append failed; empty once one worked
    };
    // The journal of a recording no longer kept, until its file is gone.
    struct Removal {
        QString path;
        std::optional<std::uint64_t> sending;  // the ticket of the removal on its way
        QString failure;                       // why the last try failed
    };
    QString pathFor(const recording::WorkoutRecording& recording) const;
    Entry& entryFor(const Recording& recording);
    const Entry* liveEntry(const Recording& recording) const;
    void send(Entry& entry, const recording::WorkoutRecording& recording);
    void dispatch(Entry& entry, QByteArray bytes);
    void dispatch(Removal& removal);
    // Takes the writer's outcomes: what worked counts as written, what failed is tried again later.
    void collect();
    void retryFailed();
    void leaveUnread(const QString& path, const QString& reason);
    void announce(const QString& before);

    QString folder_;
    Scheduler& scheduler_;
    qint64 largest_;
    std::map<const recording::WorkoutRecording*, Entry> entries_;
    std::vector<Removal> removals_;
    QSet<QString> removed_;  // the journals of recordings no longer kept: never written again
    std::uint64_t lastTicket_ = 0;
    ScheduledTask retry_;
    bool retryScheduled_ = false;
    QStringList unread_;  // the names of the files left unread at launch
    std::function<void()> changed_;
    QObject wake_;  // the writer's outcomes are collected on the main thread through it
    JournalFileWriter writer_;
};
