/*
 * Turns the plan's current target into trainer commands and remembers the last write, so that an
 * unchanged target is not sent again. `action` first deals with the cases that end the hold,
 * through `release`, and then compares the new target, step and offset with the remembered ones.
 * `release` takes the state lock itself, so `action` must call it before locking.
 */
#include "plan/erg_driver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "logging/logging.hpp"
#include "util/rounding.hpp"

namespace plan {

namespace {

constexpr const char* LOG_TARGET = "pedalwick::plan";
constexpr double REWRITE_SECONDS = 5.0;
constexpr double QUANTUM_WATTS = 5.0;

// The plan target in 5 W steps plus the offset, never below 0.
std::int32_t target_watts(double target, std::int32_t offset) {
    // A target of 187 W gives 37.4 steps, rounded to 37, so 185 W. An offset of +10 makes that 195
    // W, and one of -200 would make it -15, which is raised to 0.
    const auto stepped = rounding::to_int<std::int32_t>(QUANTUM_WATTS * std::round(target / QUANTUM_WATTS));
    const std::int64_t with_offset = static_cast<std::int64_t>(stepped) + offset;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(with_offset, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::shared_ptr<PlanErgDriver> PlanErgDriver::create() { return std::shared_ptr<PlanErgDriver>(new PlanErgDriver()); }

ErgAction PlanErgDriver::action(const PlanCursor& cursor, PlanSport sport, bool engine_running,
                                std::optional<bool> manual_override, double now) {
    if (sport == PlanSport::Run) return ErgAction::no_change();
    if (cursor.finished) return release(RELEASE_PLAN_COMPLETE);
    // An absent override does not equal false, so this matches only an explicit pause.
    if (manual_override == false) return release(RELEASE_PAUSED);
    if (!manual_override && !cursor.step.erg) return release(RELEASE_FREE_RIDE);

    std::lock_guard state_lock(state_mutex_);
    // With the engine stopped a held target stays as it is, but a first target still goes out.
    if (!engine_running && state_.last_target) return ErgAction::no_change();
    const std::int32_t offset = this->offset();
    const std::int32_t watts = target_watts(cursor.target, offset);

    const bool same_step = state_.last_step == cursor.step_index;
    if (state_.last_write && state_.last_target && same_step && state_.last_offset == offset) {
        // A ramp that moves from 100 W to 105 W two seconds after the last write waits three more.
        // A new step or a changed offset skips this wait.
        if (watts == *state_.last_target || now - *state_.last_write < REWRITE_SECONDS) return ErgAction::no_change();
    }
    if (!same_step) {
        logging::log_with(logging::LogLevel::Info, LOG_TARGET, [&] {
            return fmt::format("Plan step {}/{}: ERG target {} W", std::uint64_t{cursor.step_index} + 1,
                               cursor.step_count, watts);
        });
    }
    state_ = DriverState{now, watts, cursor.step_index, offset};
    return ErgAction::set_target(watts);
}

ErgAction PlanErgDriver::release(std::string_view reason) {
    std::lock_guard lock(state_mutex_);
    // Makes repeated releases silent: a free-ride step releases on its first tick and does nothing
    // on later ones.
    if (!state_.last_target) return ErgAction::no_change();
    // Forgetting the last step too makes the next hold write at once and log its step again.
    state_ = DriverState{};
    logging::info(LOG_TARGET, reason);
    return ErgAction::release(std::string(reason));
}

std::int32_t PlanErgDriver::adjust_offset(std::int32_t delta) {
    std::lock_guard lock(offset_mutex_);
    offset_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{offset_} + delta,
                                                                 -ERG_OFFSET_LIMIT_WATTS, ERG_OFFSET_LIMIT_WATTS));
    logging::log_with(logging::LogLevel::Info, LOG_TARGET, [&] { return fmt::format("ERG offset {:+} W", offset_); });
    return offset_;
}

std::int32_t PlanErgDriver::offset() const {
    std::lock_guard lock(offset_mutex_);
    return offset_;
}

void PlanErgDriver::reset_offset() {
    std::lock_guard lock(offset_mutex_);
    offset_ = 0;
}

bool PlanErgDriver::is_holding() const {
    std::lock_guard lock(state_mutex_);
    return state_.last_target.has_value();
}

}  // namespace plan
