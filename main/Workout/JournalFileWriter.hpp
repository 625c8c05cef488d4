#pragma once
#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Appends to and removes journal files on a thread of its own, in the order asked, so that the window's thread
// never waits for the disk. Every append reaches the disk (fsync) before the next job starts; a file made or
// removed is made durable in its folder too. Failures are logged under "workout", once per file.
class JournalFileWriter {
public:
    JournalFileWriter();
    // Finishes every job asked for before it returns.
    ~JournalFileWriter();

    JournalFileWriter(const JournalFileWriter&) = delete;
    JournalFileWriter& operator=(const JournalFileWriter&) = delete;

    void append(const QString& path, QByteArray bytes);
    void remove(const QString& path);
    // Returns once every job asked for so far is done.
    void waitUntilDone();

private:
    struct Job {
        QString path;
        QByteArray bytes;
        bool remove = false;
    };
    void run();
    void perform(const Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    QString lastFailedPath_;  // worker thread only
    std::thread worker_;
};
