#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Appends to and removes journal files on a thread of its own, in the order asked, so that the window's thread
// never waits for the disk. An append reaches the disk (fsync) before the next job starts, or is taken back:
// the file is cut back to its length before it, and when even that fails the next append to it starts with a
// line end, so that the torn bytes stay a line of their own. The first write of a file makes its folder when
// needed and puts the whole file in place at once (a temporary file, then rename); a later one is appended only
// to a file that still holds what was written to it, and one that finds the file gone or shorter (the folder or
// the file removed from outside) writes nothing, makes nothing, and says that the file was lost, so that it is
// written whole again. A file made or removed is made durable in its folder too. The outcome of each append, and
// of each removal asked with a ticket, is handed back under that ticket; failures are logged under "workout",
// once per spell for a file, and so is each lost file.
class JournalFileWriter {
public:
    struct Outcome {
        std::uint64_t ticket = 0;
        std::optional<QString> error;  // none: the bytes are on disk, or the file is gone, or it was lost
        bool lost = false;             // the file no longer held what was written to it: nothing was appended
        qint64 size = 0;               // an append that worked: the file's length with it
    };

    // `outcomeReady` runs on the writer's thread after each append and each removal with a ticket, once its outcome
    // can be taken.
    explicit JournalFileWriter(std::function<void()> outcomeReady = {});
    // Finishes every job asked for before it returns.
    ~JournalFileWriter();

    JournalFileWriter(const JournalFileWriter&) = delete;
    JournalFileWriter& operator=(const JournalFileWriter&) = delete;

    // `held`: the length of the file as its last append left it (its `size`); 0: `bytes` are the whole file, made
    // anew.
    void append(const QString& path, QByteArray bytes, std::uint64_t ticket, qint64 held);
    // A file already gone counts as removed while its folder is there; without the folder (moved aside, it may
    // come back with the file) the removal fails. Appends to the file asked before and not yet begun are dropped.
    // Ticket 0: nobody waits for the outcome.
    void remove(const QString& path, std::uint64_t ticket = 0);
    // Returns once every job asked for so far is done.
    void waitUntilDone();
    // The outcomes of the appends and the removals with a ticket done since the last call, in order.
    std::vector<Outcome> takeOutcomes();

private:
    struct Job {
        QString path;
        QByteArray bytes;
        std::uint64_t ticket = 0;
        qint64 held = 0;
        bool remove = false;
    };
    void run();
    Outcome perform(const Job& job);

    std::function<void()> outcomeReady_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::vector<Outcome> outcomes_;
    bool busy_ = false;
    bool stopping_ = false;
    QSet<QString> failingPaths_;  // worker thread only: the files whose last job failed, each logged once
    std::thread worker_;
};
