#pragma once
// A warning that repeats at most once every 10 seconds per key; the message is produced only when logged.
#include <functional>
#include <string>
#include <string_view>

namespace logging {

inline constexpr double THROTTLE_SECONDS = 10.0;

void warn_throttled(std::string_view target, const char* key, const std::function<std::string()>& produce);

// The monotonic clock (seconds) the throttle reads; steady_clock unless replaced. Tests replace it and
// clear the table.
void set_throttle_clock(std::function<double()> now_seconds);
void reset_throttle();

}  // namespace logging
