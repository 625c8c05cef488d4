#pragma once
#include <QByteArray>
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
// folder too. Each append's outcome is handed back, under the ticket it was asked with; failures are logged
// under "workout", once per spell for a file.
class JournalFileWriter {
public:
    struct Outcome {
        std::uint64_t ticket = 0;
        std::optional<QString> error;  // none: the bytes are on disk
    };

    // `outcomeReady` runs on the writer's thread after each append, once its outcome can be taken.
    explicit JournalFileWriter(std::function<void()> outcomeReady = {});
    // Finishes every job asked for before it returns.
    ~JournalFileWriter();

    JournalFileWriter(const JournalFileWriter&) = delete;
    JournalFileWriter& operator=(const JournalFileWriter&) = delete;

    void append(const QString& path, QByteArray bytes, std::uint64_t ticket);
    void remove(const QString& path);
    // Returns once every job asked for so far is done.
    void waitUntilDone();
    // The outcomes of the appends done since the last call, in order.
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
    QString failingPath_;  // worker thread only: the file whose last job failed, logged once
    std::thread worker_;
};
