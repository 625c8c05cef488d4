#pragma once
// Decides, once per workout tick, what a followed bike plan writes to the trainer: a target power, a release
// of the trainer, or nothing. Targets go in 5 W steps, a ramp is rewritten at most once every 5 seconds, and
// the athlete's offset (moved in taps of 5 W, kept within ±200 W) is added to every plan target.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "plan/plan_cursor.hpp"
#include "plan/plan_step.hpp"

namespace plan {

struct ErgAction {
    enum class Kind { NoChange, SetTarget, Release };

    Kind kind = Kind::NoChange;
    std::int32_t watts = 0;  // SetTarget
    std::string reason;      // Release: told to the athlete

    static ErgAction no_change() { return {}; }
    static ErgAction set_target(std::int32_t watts) { return {Kind::SetTarget, watts, {}}; }
    static ErgAction release(std::string reason) { return {Kind::Release, 0, std::move(reason)}; }

    bool operator==(const ErgAction&) const = default;
};

inline constexpr const char* RELEASE_PLAN_COMPLETE = "Plan complete — ERG released";
inline constexpr const char* RELEASE_PAUSED = "ERG paused — tap to resume";
inline constexpr const char* RELEASE_FREE_RIDE = "Free ride — ERG released";

inline constexpr std::int32_t ERG_OFFSET_LIMIT_WATTS = 200;

class PlanErgDriver {
public:
    static std::shared_ptr<PlanErgDriver> create();

    PlanErgDriver(const PlanErgDriver&) = delete;
    PlanErgDriver& operator=(const PlanErgDriver&) = delete;

    // `manual_override`: false pauses the hold even in a held step, true forces it through a free-ride step,
    // absent follows the step as written. `now`: seconds on the caller's monotonic clock.
    ErgAction action(const PlanCursor& cursor, PlanSport sport, bool engine_running,
                     std::optional<bool> manual_override, double now);
    // Release(reason) when holding (the state is cleared and the reason logged), otherwise NoChange.
    ErgAction release(std::string_view reason);
    // Adds `delta` watts to the offset, kept within ±200 W; returns the new offset.
    std::int32_t adjust_offset(std::int32_t delta);
    std::int32_t offset() const;
    void reset_offset();
    // True while a stop is owed to the trainer.
    bool is_holding() const;

private:
    PlanErgDriver() = default;

    struct DriverState {
        std::optional<double> last_write;
        std::optional<std::int32_t> last_target;  // present while holding
        std::optional<std::uint32_t> last_step;
        std::int32_t last_offset = 0;
    };

    // Lock order: state_mutex_, then offset_mutex_.
    mutable std::mutex state_mutex_;
    DriverState state_;
    mutable std::mutex offset_mutex_;
    std::int32_t offset_ = 0;
};

}  // namespace plan
