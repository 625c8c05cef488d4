#pragma once
// Times as text: a calendar date and time, and a duration as a clock face.
#include <cstdint>
#include <string>

namespace recording {

// Unix seconds (already shifted by an offset when local time is wanted) as YYYY-MM-DDTHH:MM:SS in the
// proleptic Gregorian calendar without leap seconds. Years have at least four digits; any 64-bit input works.
std::string civil_datetime(std::int64_t seconds);

// MM:SS under an hour (05:07), H:MM:SS from an hour up (1:05:07).
std::string format_clock(std::int64_t seconds);

}  // namespace recording
