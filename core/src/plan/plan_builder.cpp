// Validation and flattening of a plan as written: the rules every plan source (plan JSON, the built-in
// plans, .zwo files) goes through, with the athlete-facing message for each fault.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "plan/pace.hpp"
#include "plan/workout_plan.hpp"

namespace plan {

namespace {

constexpr double MAX_LENGTH_METERS = 100 * METERS_PER_MILE;  // 160934.4
constexpr double MAX_WATTS = 2000.0;

template <typename T>
using Checked = Result<T, PlanError>;

template <typename... Args>
PlanError invalid(fmt::format_string<Args...> format, Args&&... args) {
    return PlanError::invalid(fmt::format(format, std::forward<Args>(args)...));
}

// Cut toward zero, saturating at the 64-bit range; a value that is not a number shows 0.
std::int64_t truncated(double value) {
    if (std::isnan(value)) return 0;
    // The largest 64-bit integer has no exact double and rounds up to 2^63, one past the range.
    // The test below therefore uses >=, as casting 2^63 itself would be undefined.
    constexpr double high = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    constexpr double low = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    if (value >= high) return std::numeric_limits<std::int64_t>::max();
    if (value <= low) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

Checked<double> checked_watts(std::uint32_t n, double watts) {
    // A value that is not a number fails both comparisons and is refused with the rest.
    if (watts >= 0.0 && watts <= MAX_WATTS) return watts;
    return Err{invalid("Step {}: {} W is outside 0…2000 W", n, truncated(watts))};
}

// How a step ends.
struct Length {
    enum class Kind { Timed, Distance, Until } kind = Kind::Timed;
    double seconds = 0.0;       // Timed
    double meters = 0.0;        // Distance: the length; Until: the estimated length
    double until_meters = 0.0;  // Until
    bool in_meters = false;
};

// Turns raw steps into finished ones, in plan order, while keeping running totals of time and
// distance. The order matters because an "untilMiles" step is measured from the distance reached
// by the steps before it. After a fault the totals still describe the accepted steps, but the
// count includes the refused one.
class Builder {
public:
    Builder(bool run, bool erg_default) : run_(run), erg_default_(erg_default) {}

    std::uint32_t count() const { return count_; }

    Checked<Unit> append(const RawStep& raw) {
        // Counted before any check, so that messages carry the number of the step in the flattened
        // plan. After one warm-up and a block of two steps, the second round begins at step 4.
        ++count_;
        const std::uint32_t n = count_;
        if (n > MAX_PLAN_STEPS) return Err{invalid("Step {}: a plan can have at most {} steps", n, MAX_PLAN_STEPS)};
        if (raw.repeat || raw.steps) return Err{invalid("Step {}: \"repeat\" blocks cannot nest", n)};
        if (raw.miles && raw.meters) return Err{invalid("Step {}: give \"miles\" or \"meters\", not both", n)};

        // The length comes first: for a bike it refuses everything but "seconds", which is why
        // bike_step needs just that number.
        auto length = read_length(n, raw);
        if (!length.ok()) return Err{std::move(length).error()};
        auto step = run_ ? run_step(n, raw, length.value()) : bike_step(n, raw, length.value().seconds);
        if (!step.ok()) return Err{std::move(step).error()};
        return accept(n, raw, std::move(step).value(), length.value().kind != Length::Kind::Timed);
    }

    // Empties the builder, so it belongs after the last append.
    std::vector<PlanStep> take_steps() { return std::move(steps_); }

private:
    Checked<Length> read_length(std::uint32_t n, const RawStep& raw) const {
        if (raw.miles || raw.meters) {
            const char* unit = raw.miles ? "miles" : "meters";
            // 26.2 miles becomes about 42164.8 m. From here on both units are handled in metres,
            // and `in_meters` records which one was written.
            const double meters = raw.miles ? *raw.miles * METERS_PER_MILE : *raw.meters;
            if (raw.until_miles) return Err{invalid("Step {}: give \"untilMiles\" or a length, not both", n)};
            if (raw.seconds) return Err{invalid("Step {}: give \"seconds\" or \"{}\", not both", n, unit)};
            if (!run_) return Err{invalid("Step {}: a bike step is measured in \"seconds\", not \"{}\"", n, unit)};
            // Written as a negated range so that a value that is not a number is refused as well.
            if (!(meters > 0.0 && meters <= MAX_LENGTH_METERS)) {
                if (raw.miles) return Err{invalid("Step {}: \"miles\" must be greater than 0 and at most 100", n)};
                return Err{invalid("Step {}: \"meters\" must be greater than 0 and at most 160934", n)};
            }
            return Length{Length::Kind::Distance, 0.0, meters, 0.0, raw.meters.has_value()};
        }
        if (raw.until_miles) {
            if (raw.seconds) return Err{invalid("Step {}: give \"untilMiles\" or a length, not both", n)};
            if (!run_) return Err{invalid("Step {}: a bike step is measured in \"seconds\", not \"untilMiles\"", n)};
            const double mark = *raw.until_miles * METERS_PER_MILE;
            if (!(mark > 0.0 && mark <= MAX_LENGTH_METERS)) {
                return Err{invalid("Step {}: \"untilMiles\" must be greater than 0 and at most 100", n)};
            }
            // The length is an estimate: after 2 planned miles, "untilMiles": 3 leaves 4828.032 -
            // 3218.688 = 1609.344 m. A mark already passed gives length 0 instead of a fault, and
            // the cursor steps over it if it is still passed when reached.
            return Length{Length::Kind::Until, 0.0, std::max(mark - meters_, 0.0), mark, false};
        }
        // A missing, zero or negative length and one that is not a number all get this message.
        if (!raw.seconds || !(*raw.seconds > 0.0)) return Err{invalid("Step {}: \"seconds\" must be greater than 0", n)};
        // An endless step would make the plan's totals infinite and its fractions meaningless.
        if (!std::isfinite(*raw.seconds)) return Err{invalid("Step {}: \"seconds\" must be a finite number", n)};
        return Length{Length::Kind::Timed, *raw.seconds, 0.0, 0.0, false};
    }

    Checked<PlanStep> run_step(std::uint32_t n, const RawStep& raw, const Length& length) const {
        if (raw.watts || raw.to_watts) return Err{invalid("Step {}: a run step takes \"pace\", not \"watts\"", n)};
        if (!raw.pace) return Err{invalid("Step {}: a run step needs \"pace\"", n)};
        auto start = speed(n, *raw.pace);
        if (!start.ok()) return Err{std::move(start).error()};
        // Without "toPace" the step ends at its starting pace, which makes it steady.
        auto end = speed(n, raw.to_pace ? *raw.to_pace : *raw.pace);
        if (!end.ok()) return Err{std::move(end).error()};

        PlanStep step;
        step.start_value = start.value();
        step.end_value = end.value();
        if (length.kind == Length::Kind::Timed) {
            step.duration = length.seconds;
        } else {
            step.distance_meters = length.meters;
            step.in_meters = length.in_meters;
            // A distance step gets its time from its paces, so that plan totals can be added up in
            // seconds whatever the steps are measured in.
            step.duration = time_over_distance(length.meters, step.start_value, step.end_value);
            // The mark is kept beside the estimated length because the cursor measures the step
            // again from where it really began.
            if (length.kind == Length::Kind::Until) step.until_meters = length.until_meters;
        }
        return step;
    }

    static Checked<double> speed(std::uint32_t n, const std::string& pace) {
        const PaceReading reading = read_pace(pace);
        if (reading.ok) return reading.speed_mps;
        if (reading.fault == PaceFault::OutOfRange) {
            return Err{invalid("Step {}: pace {} is outside 3:00…30:00 per mile", n, pace)};
        }
        return Err{invalid("Step {}: \"{}\" is not a pace like \"8:30\"", n, pace)};
    }

    Checked<PlanStep> bike_step(std::uint32_t n, const RawStep& raw, double seconds) const {
        if (raw.pace || raw.to_pace) return Err{invalid("Step {}: a bike step takes \"watts\", not \"pace\"", n)};
        PlanStep step;
        step.duration = seconds;
        if (raw.watts) {
            auto start = checked_watts(n, *raw.watts);
            if (!start.ok()) return Err{std::move(start).error()};
            auto end = checked_watts(n, raw.to_watts ? *raw.to_watts : *raw.watts);
            if (!end.ok()) return Err{std::move(end).error()};
            step.start_value = start.value();
            step.end_value = end.value();
            // The step's own "erg" wins over the plan's default.
            step.erg = raw.erg.value_or(erg_default_);
            return step;
        }
        // Riding by feel must be said in the step itself: "erg": false on the whole plan does not
        // make up for missing "watts". A lone "toWatts" falls through to the refusal.
        if (raw.erg == false && !raw.to_watts) {
            step.open = true;
            return step;
        }
        return Err{invalid("Step {}: a bike step needs \"watts\" (or \"erg\": false to ride it by feel)", n)};
    }

    Checked<Unit> accept(std::uint32_t n, const RawStep& raw, PlanStep step, bool by_distance) {
        // The new totals are worked out in locals and stored only once they pass the check below,
        // so a refused step leaves them unchanged.
        const double seconds = seconds_ + step.duration;
        double meters = meters_;
        // A timed step changes speed evenly with time, so the mean speed holds: 600 s from 3 to 4
        // m/s covers 3.5 × 600 = 2100 m. A bike plan leaves the distance at 0.
        if (run_) meters += by_distance ? *step.distance_meters : (step.start_value + step.end_value) / 2 * step.duration;
        // Finite steps can still add up to infinity: two of 1e308 seconds exceed the largest
        // double.
        if (!std::isfinite(seconds) || !std::isfinite(meters)) {
            return Err{invalid("Step {}: \"seconds\" makes the plan too long", n)};
        }
        step.name = raw.name;
        // The total before this step is its start, so it must be read before the total moves on.
        step.cumulative_start = seconds_;
        seconds_ = seconds;
        meters_ = meters;
        steps_.push_back(std::move(step));
        return Unit{};
    }

    std::vector<PlanStep> steps_;
    double seconds_ = 0.0;
    double meters_ = 0.0;  // the estimated workout distance at the end of the steps so far (runs only)
    std::uint32_t count_ = 0;
    bool run_;
    bool erg_default_;
};

}  // namespace

// Checks the plan-wide fields, then sends the steps through one Builder, unrolling repeat blocks
// as it goes. The first fault ends the work and no plan is made.
PlanResult WorkoutPlan::from_raw(const RawPlan& raw, std::optional<std::string_view> fallback_name) {
    // A missing sport equals neither word and is refused here too.
    if (raw.sport != "bike" && raw.sport != "run") return Err{invalid("\"sport\" must be \"bike\" or \"run\"")};
    const bool run = raw.sport == "run";
    if (raw.version && *raw.version != 1) return Err{invalid("Unsupported plan version {}", *raw.version)};

    std::optional<FtpTest> ftp_test;
    if (raw.ftp_test) {
        if (run) return Err{invalid("\"ftpTest\" is for bike plans")};
        if (*raw.ftp_test == "ramp") ftp_test = FtpTest::Ramp;
        else if (*raw.ftp_test == "twentyMinute") ftp_test = FtpTest::TwentyMinute;
        else return Err{invalid("\"ftpTest\" must be \"ramp\" or \"twentyMinute\"")};
    }
    // Bikes hold the target unless the plan says otherwise; for a run the default is false.
    const bool erg_default = !run && raw.erg.value_or(true);
    if (!raw.steps || raw.steps->empty()) return Err{invalid("\"steps\" is empty")};

    Builder builder(run, erg_default);
    for (const RawStep& entry : *raw.steps) {
        if (!entry.repeat) {
            if (auto appended = builder.append(entry); !appended.ok()) return Err{std::move(appended).error()};
            continue;
        }
        // A faulty block has no step number of its own, so it is named by the first step it would
        // have produced.
        const std::uint32_t first = builder.count() + 1;
        if (*entry.repeat <= 0) return Err{invalid("Step {}: \"repeat\" must be greater than 0", first)};
        if (!entry.steps || entry.steps->empty()) return Err{invalid("Step {}: a \"repeat\" block needs \"steps\"", first)};
        // The step limit ends a huge repeat count after at most MAX_PLAN_STEPS appends.
        for (std::int64_t round = 0; round < *entry.repeat; ++round) {
            // Children go through the same append as plain steps, which is where a block inside a
            // block is refused.
            for (const RawStep& child : *entry.steps) {
                if (auto appended = builder.append(child); !appended.ok()) return Err{std::move(appended).error()};
            }
        }
    }

    std::string name = raw.name ? *raw.name : fallback_name ? std::string(*fallback_name) : std::string("Workout");
    // At least one step has been accepted by now, and the cursor relies on that when it reads the
    // last step of a finished plan.
    return std::shared_ptr<WorkoutPlan>(new WorkoutPlan(std::move(name), builder.take_steps(),
                                                        run ? PlanSport::Run : PlanSport::Bike, ftp_test,
                                                        raw.hide_clock.value_or(false)));
}

}  // namespace plan
