/*
 * Filters log records by level and passes them to one replaceable sink. The level is an atomic
 * that enabled() reads without a lock, while the sink pointer is guarded by sink_lock. log()
 * checks the level, copies the pointer and calls the sink with the shortened target.
 */
#include "logging/logging.hpp"

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "logging/fault.hpp"

namespace logging {
namespace {

// Below LogLevel::Error, which is 0, so nothing is enabled before the first set_log_sink().
constexpr int LEVEL_OFF = -1;

std::shared_mutex sink_lock;
std::shared_ptr<LogSink> installed_sink;
std::atomic<int> max_level{LEVEL_OFF};
std::once_flag first_install;

constexpr std::string_view PREFIX = "pedalwick::";

}  // namespace

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "ERROR";
        case LogLevel::Warn: return "WARN";
        case LogLevel::Info: return "INFO";
        case LogLevel::Debug: return "DEBUG";
        case LogLevel::Trace: return "TRACE";
    }
    return "?";
}

void set_log_sink(std::shared_ptr<LogSink> sink, LogLevel level) {
    std::shared_ptr<LogSink> replaced;
    {
        std::unique_lock lock(sink_lock);
        replaced = std::exchange(installed_sink, std::move(sink));
    }
    // `replaced` is released here, after the lock: a sink whose teardown logs cannot deadlock.
    replaced.reset();
    std::call_once(first_install, install_fault_hook);
    // Stored last, so on first installation the sink and the fault hook are in place before any
    // record passes.
    max_level.store(static_cast<int>(level), std::memory_order_relaxed);
}

bool enabled(LogLevel level) {
    // Larger values are less severe: with Info (2) as the maximum, Warn (1) passes and Debug (3)
    // does not.
    return static_cast<int>(level) <= max_level.load(std::memory_order_relaxed);
}

std::string_view sink_target(std::string_view target) {
    if (target.size() > PREFIX.size() - 1 && target.starts_with(PREFIX)) return target.substr(PREFIX.size());
    return target;
}

void log(LogLevel level, std::string_view target, std::string_view message) {
    if (!enabled(level)) return;
    std::shared_ptr<LogSink> sink;
    {
        std::shared_lock lock(sink_lock);
        // The copy keeps the sink alive if another thread replaces it meanwhile, and lets it be
        // called without the lock, so a sink may itself log or call set_log_sink().
        sink = installed_sink;
    }
    if (sink) sink->log(level, sink_target(target), message);
}

}  // namespace logging
