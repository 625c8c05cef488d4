#pragma once
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>
#include <string_view>

#include "logging/logging.hpp"

class Clock;

// The one log of the process: each launch writes its own file "session-yyyy-MM-dd_HH-mm-ss.log" (local time)
// in the log folder, one entry per line: "<UTC time with ms>Z <LEVEL> [<target>] <message>". A call takes its
// time on the calling thread and hands the line to the log's own writer thread, so it never waits for the disk.
// The newest 20 session files are kept. Any thread may write; start and export wait for the writer thread.
class SessionLog final : public logging::LogSink {
public:
    // Told about every warning (error false) and error (error true), on the writing thread.
    using ProblemReporter = std::function<void(std::string_view target, bool error)>;

    static constexpr int kept = 20;

    SessionLog(QString directory, const Clock& clock, ProblemReporter reportProblem);
    ~SessionLog() override;
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // The process's log, in the log folder. Made on first use.
    static SessionLog& shared();
    // Where the process's log reports its problems (the usage service): none until set. Any thread may set it.
    using SharedProblemReporter = void (*)(std::string_view target, bool error);
    static void reportSharedProblemsTo(SharedProblemReporter report);

    // Creates the folder and this session's file, prunes old sessions, writes the header entry and becomes the
    // core's log sink at level Info. Called once; before it, entries are dropped (problems are still reported).
    void start();

    QString directory() const { return directory_; }
    // This session's file (its name is settled by `start`).
    QString filePath() const;

    void write(logging::LogLevel level, std::string_view target, const QString& message);
    void info(std::string_view target, const QString& message) { write(logging::LogLevel::Info, target, message); }
    void warn(std::string_view target, const QString& message) { write(logging::LogLevel::Warn, target, message); }
    void error(std::string_view target, const QString& message) { write(logging::LogLevel::Error, target, message); }
    void log(logging::LogLevel level, std::string_view target, std::string_view message) override;

    // Copies this session's file, complete up to the call, to `destination` (replacing what is there).
    // Answers the error text on failure. Exporting onto the session's own file leaves it as it is.
    std::optional<QString> exportTo(const QString& destination);

    // The newest session file whose name sorts before this session's, if any.
    std::optional<QString> previousSession() const;

    // Waits until every entry submitted so far is in the file.
    void waitUntilWritten();

private:
    void submit(logging::LogLevel level, std::string_view target, std::string_view message);
    void runOnWriter(std::function<void()> work, bool wait);
    void openSessionFile();  // writer thread
    void pruneOldSessions(); // writer thread

    const QString directory_;
    const Clock& clock_;
    ProblemReporter reportProblem_;
    QString fileName_;  // set at construction, settled on the writer thread during start
    int fd_ = -1;       // writer thread only
    bool installed_ = false;
    QThreadPool writer_;
};

// The five-character level names of the log lines.
const char* sessionLevelName(logging::LogLevel level);
