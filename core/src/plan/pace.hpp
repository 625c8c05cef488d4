#pragma once
// Run paces written as minutes and seconds per mile ("8:30"), and the time a run at such paces takes.
#include <string_view>

namespace plan {

enum class PaceFault { Malformed, OutOfRange };

struct PaceReading {
    bool ok = false;
    PaceFault fault = PaceFault::Malformed;
    double speed_mps = 0.0;
};

// Two unsigned decimal whole numbers (each with at most one leading "+") joined by one ":", the seconds
// below 60, the pace from 3:00 to 30:00 per mile inclusive. Digits of any length are read without overflow.
PaceReading read_pace(std::string_view text);

// The seconds a run of `meters` takes when the speed changes evenly with distance from `start_mps` to
// `end_mps` (a steady pace when they are within 1e-9).
double time_over_distance(double meters, double start_mps, double end_mps);

}  // namespace plan
