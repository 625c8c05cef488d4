#pragma once
// The core's logging facade. Modules log with a target such as "pedalwick::plan"; records that pass the
// maximum level reach the sink the application installed, with the "pedalwick::" prefix removed.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace logging {

enum class LogLevel { Error, Warn, Info, Debug, Trace };

const char* level_name(LogLevel level);

// Implemented by the application. Called on whichever thread called into the core.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void log(LogLevel level, std::string_view target, std::string_view message) = 0;
};

// Routes core logging to `sink`, dropping records less severe than `max_level`. May be called again to swap
// the sink or change the level. The first call also installs the fault hook.
void set_log_sink(std::shared_ptr<LogSink> sink, LogLevel max_level);

// True when a record of `level` would be passed on (a sink was installed and the level lets it through).
bool enabled(LogLevel level);

// Passes one record to the sink (when the level lets it through).
void log(LogLevel level, std::string_view target, std::string_view message);

// Produces the message only when the record will be logged.
template <typename Producer>
void log_with(LogLevel level, std::string_view target, Producer&& produce) {
    if (enabled(level)) log(level, target, std::forward<Producer>(produce)());
}

inline void error(std::string_view target, std::string_view message) { log(LogLevel::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { log(LogLevel::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { log(LogLevel::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { log(LogLevel::Debug, target, message); }
inline void trace(std::string_view target, std::string_view message) { log(LogLevel::Trace, target, message); }

// The target as the sink sees it: "pedalwick::decode" becomes "decode"; anything else is unchanged.
std::string_view sink_target(std::string_view target);

}  // namespace logging
