#pragma once
#include <QString>
#include <map>
#include <memory>

#include "Workout/JournalFileWriter.hpp"
#include "recording/workout_journal.hpp"

namespace recording {
class WorkoutRecording;
}

// Keeps the running workout and the finished one waiting to be pushed on disk, one append-only journal file
// per workout in the "journal" folder of the configuration folder, so that neither a signal, a crash nor a
// power cut loses more than the last few seconds. The sensor store writes a workout's journal as it records
// (every few seconds and at the stop) and removes it exactly when the recording stops being kept; at launch
// the journal left behind becomes the pending push again. Main thread; the files are written off it.
class WorkoutJournal {
public:
    using Recording = std::shared_ptr<recording::WorkoutRecording>;

    static const QString folderName;  // "journal"
    static const QString fileSuffix;  // ".journal"

    // `folder`: where the journal files live (made when the first one is written).
    explicit WorkoutJournal(QString folder);

    // Appends what `recording` gained since its last write (its header first).
    void write(const Recording& recording);
    // The recording is no longer kept: its journal goes, after the writes already on their way.
    void remove(const Recording& recording);
    // The recording's journal is on disk (or on its way there) and not removed.
    bool holds(const Recording& recording) const;

    // At launch: the journal of the newest workout that would have become a pending push, restored and kept on
    // disk; journals that never would (empty, or under a second) are removed. Older ones wait for a later launch.
    Recording restore();

    // Returns once every write and removal asked for so far is on disk.
    void waitUntilWritten() { writer_.waitUntilDone(); }

private:
    struct Entry {
        QString path;
        recording::JournalMark mark;
        std::weak_ptr<recording::WorkoutRecording> owner;  // an entry outlived by its recording is stale
    };
    QString pathFor(const recording::WorkoutRecording& recording) const;

    QString folder_;
    std::map<const recording::WorkoutRecording*, Entry> entries_;
    JournalFileWriter writer_;
};
