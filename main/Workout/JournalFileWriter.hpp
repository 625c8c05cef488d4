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
// line end, so that the torn bytes stay a line of their own. A file made or removed is made durable in its
// folder too. The outcome of each append, and of each removal asked with a ticket, is handed back under that
// ticket; failures are logged under "workout", once per spell for a file.
class JournalFileWriter {
public:
    struct Outcome {
        std::uint64_t ticket = 0;
        std::optional<QString> error;  // none: the bytes are on disk, or the file is gone
    };

    // `outcomeReady` runs on the writer's thread after each append and each removal with a ticket, once its outcome
    // can be taken.
    explicit JournalFileWriter(std::function<void()> outcomeReady = {});
    // Finishes every job asked for before it returns.
    ~JournalFileWriter();

    JournalFileWriter(const JournalFileWriter&) = delete;
    JournalFileWriter& operator=(const JournalFileWriter&) = delete;

    void append(const QString& path, QByteArray bytes, std::uint64_t ticket);
    // A file already gone counts as removed. Ticket 0: nobody waits for the outcome.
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
        bool remove = false;
    };
    void run();
    std::optional<QString> perform(const Job& job);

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
