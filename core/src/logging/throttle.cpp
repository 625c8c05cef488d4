/*
 * Holds back repeated warnings using one table entry per key. A call decides under the table lock
 * whether its key is due, then builds and logs the message after the lock is gone. Calls turned
 * away are counted, and the count goes out with the next message for that key.
 */
#include "logging/throttle.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "logging/logging.hpp"

namespace logging {
namespace {

struct Entry {
    double last_logged;
    std::uint32_t suppressed;
};

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::mutex table_lock;
std::unordered_map<std::string, Entry> table;
std::function<double()> clock_source = steady_seconds;

}  // namespace

void warn_throttled(std::string_view target, const char* key, const std::function<std::string()>& produce) {
    bool should_log = false;
    std::uint32_t suppressed = 0;
    {
        std::lock_guard lock(table_lock);
        // The clock runs with table_lock held, so a replacement clock must not call back into this
        // code: the mutex is not recursive.
        const double now = clock_source();
        auto [it, inserted] = table.try_emplace(key, Entry{now, 0});
        if (inserted) {
            should_log = true;
        } else if (now - it->second.last_logged >= THROTTLE_SECONDS) {
            // With a message logged at 0 s, calls at 3 s and 7 s are counted, and one at 10 s logs
            // "(2 similar suppressed)".
            suppressed = it->second.suppressed;
            it->second = Entry{now, 0};
            should_log = true;
        } else if (it->second.suppressed < UINT32_MAX) {
            ++it->second.suppressed;
        }
    }
    if (!should_log || !enabled(LogLevel::Warn)) return;
    // Runs outside the lock, so `produce` may itself call warn_throttled without deadlocking.
    std::string message = produce();
    if (suppressed != 0) message = fmt::format("{} ({} similar suppressed)", message, suppressed);
    log(LogLevel::Warn, target, message);
}

void set_throttle_clock(std::function<double()> now_seconds) {
    std::lock_guard lock(table_lock);
    clock_source = now_seconds ? std::move(now_seconds) : steady_seconds;
}

void reset_throttle() {
    std::lock_guard lock(table_lock);
    table.clear();
}

}  // namespace logging
