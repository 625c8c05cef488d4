/*
 * Lets a test read back what the core logged and control the time its log throttling sees. A
 * capture installs its sink and clock when built and removes them when destroyed. These settings
 * are shared by the whole logging module, so keep one capture alive at a time: a second would
 * replace the first one's sink.
 */
#pragma once
// Installs a sink that keeps every core log record for the life of the fixture.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logging/logging.hpp"
#include "logging/throttle.hpp"

namespace testing_support {

struct LogRecord {
    logging::LogLevel level;
    std::string target;
    std::string message;
};

class CapturingSink : public logging::LogSink {
public:
    void log(logging::LogLevel level, std::string_view target, std::string_view message) override {
        // The views are copied into strings because their text may not outlive the call, and the
        // lock lets several threads log at once.
        std::lock_guard lock(mutex_);
        records_.push_back({level, std::string(target), std::string(message)});
    }
    // Returns a copy made under the lock, so the caller can walk it while logging goes on.
    std::vector<LogRecord> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
};

// RAII: captures at `level` while alive; throttled warnings start from an empty table on a settable clock.
class LogCapture {
public:
    explicit LogCapture(logging::LogLevel level = logging::LogLevel::Trace)
        : sink_(std::make_shared<CapturingSink>()) {
        logging::reset_throttle();
        // The clock reads this object's own field, so it stands at 0 until set_clock moves it.
        logging::set_throttle_clock([this] { return now_; });
        logging::set_log_sink(sink_, level);
    }
    ~LogCapture() {
        // Detaches the sink and the clock before the members they use are destroyed.
        logging::set_log_sink(nullptr, logging::LogLevel::Info);
        logging::set_throttle_clock(nullptr);
        logging::reset_throttle();
    }
    // The installed clock holds this object's address, so it must not be copied or moved.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogRecord> records() const { return sink_->records(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : sink_->records()) out.push_back(r.message);
        return out;
    }
    void clear() { sink_->clear(); }
    void set_clock(double seconds) { now_ = seconds; }
    const std::shared_ptr<CapturingSink>& sink() const { return sink_; }

private:
    std::shared_ptr<CapturingSink> sink_;
    double now_ = 0.0;
};

}  // namespace testing_support
