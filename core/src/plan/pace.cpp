/*
 * Reads "minutes:seconds" per mile into metres per second, and works out how long a distance takes
 * when the speed changes along the way.
 */
#include "plan/pace.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include "plan/plan_step.hpp"

namespace plan {

namespace {

constexpr std::uint64_t FASTEST_SECONDS_PER_MILE = 180;
constexpr std::uint64_t SLOWEST_SECONDS_PER_MILE = 1800;

// A whole number with an optional leading "+"; values past `cap` read as `cap`, which is all the range
// checks need to know.
std::optional<std::uint64_t> read_part(std::string_view part, std::uint64_t cap) {
    if (part.starts_with('+')) part.remove_prefix(1);
    if (part.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        // Stopping at `cap` keeps the product small, so a string of any length cannot overflow.
        value = value >= cap ? cap : value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value < cap ? value : cap;
}

}  // namespace

PaceReading read_pace(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == text.npos) return {};
    constexpr std::uint64_t cap = 1'000'000;
    const auto minutes = read_part(text.substr(0, colon), cap);
    const auto seconds = read_part(text.substr(colon + 1), cap);  // a second ":" makes this part malformed
    if (!minutes || !seconds || *seconds >= 60) return {};
    // "8:30" gives 510 seconds, and 1609.344 / 510 is about 3.156 m/s.
    const std::uint64_t per_mile = *minutes * 60 + *seconds;
    if (per_mile < FASTEST_SECONDS_PER_MILE || per_mile > SLOWEST_SECONDS_PER_MILE) {
        return {false, PaceFault::OutOfRange, 0.0};
    }
    return {true, PaceFault::Malformed, METERS_PER_MILE / static_cast<double>(per_mile)};
}

double time_over_distance(double meters, double start_mps, double end_mps) {
    // Nearly equal speeds would make the formula below divide zero by zero.
    if (std::abs(end_mps - start_mps) < 1e-9) return meters / start_mps;
    // The integral of 1/speed over the distance: 1000 m from 2 to 4 m/s takes 1000 × ln 2 / 2,
    // about 346.6 s, not the 333.3 s that the mean speed would give.
    return meters * std::log(end_mps / start_mps) / (end_mps - start_mps);
}

}  // namespace plan
