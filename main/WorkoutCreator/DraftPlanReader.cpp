// The creator's own lenient reader of plan JSON: it takes the keys a draft can hold (every one optional but
// "steps", a null counting as absent), checks only their JSON types and writes every number back into the
// text the creator's fields show. Other keys are ignored; nothing is validated.
#include <cmath>
#include <cstdint>
#include <string>

#include "PlanText/PlanText.hpp"
#include "WorkoutCreator/DraftPlan.hpp"
#include "json/strict_reader.hpp"

namespace {

using strict_json::Kind;
using strict_json::Value;

// A step or a block exactly as decoded, before it is known which of the two it is. Empty optionals
// keep an absent key apart from a zero or an empty text, which `toStep` needs to choose the length
// and the defaults.
struct RawStep {
    std::optional<std::string> name;
    std::optional<double> seconds, miles, meters, untilMiles, watts, toWatts;
    std::optional<std::string> pace, toPace;
    std::optional<bool> erg;
    std::optional<std::int64_t> repeat;
    std::optional<std::vector<RawStep>> steps;
};

// `steps` is no optional here, because `decode` gives up when the key is absent.
struct RawPlan {
    std::optional<std::string> name, sport;
    std::optional<bool> erg, hideClock;
    std::vector<RawStep> steps;
};

// 2^63 is exact as a double, whereas the largest signed 64-bit integer is not and would round up
// to it. Range tests therefore use "less than" this bound.
constexpr double twoTo63 = 9223372036854775808.0;

// Each `take` gives false when the member is there with the wrong JSON type; a missing or null member leaves
// the field absent.
const Value* member(const Value& object, std::string_view key) {
    const Value* value = object.find(key);
    return value && !value->is_null() ? value : nullptr;
}

bool take(const Value& object, std::string_view key, std::optional<std::string>& out) {
    const Value* value = member(object, key);
    if (!value) return true;
    if (value->kind != Kind::String) return false;
    out = value->string;
    return true;
}

bool take(const Value& object, std::string_view key, std::optional<double>& out) {
    const Value* value = member(object, key);
    if (!value) return true;
    // Accepts whole and fractional JSON numbers alike, so 5 and 5.0 both serve as a length.
    if (!value->is_number()) return false;
    out = value->number;
    return true;
}

bool take(const Value& object, std::string_view key, std::optional<bool>& out) {
    const Value* value = member(object, key);
    if (!value) return true;
    if (value->kind != Kind::Boolean) return false;
    out = value->boolean;
    return true;
}

// A whole number within the signed 64-bit range, also when written with a zero fraction or an exponent.
bool take(const Value& object, std::string_view key, std::optional<std::int64_t>& out) {
    const Value* value = member(object, key);
    if (!value) return true;
    if (value->kind == Kind::Integer) {
        out = value->int64;
        // An integer that has no 64-bit value fails the take, and with it the whole plan.
        return value->int64.has_value();
    }
    const double number = value->number;
    // 3.0 passes as 3, while 2.5 fails because cutting its fraction changes it. The range is
    // checked before the cast below, which would be undefined outside it.
    if (value->kind != Kind::Number || std::trunc(number) != number || !(number >= -twoTo63 && number < twoTo63)) {
        return false;
    }
    out = static_cast<std::int64_t>(number);
    return true;
}

// Declared ahead because steps and lists of steps read one another recursively.
bool takeSteps(const Value& list, std::vector<RawStep>& out);

bool takeStep(const Value& object, RawStep& step) {
    if (object.kind != Kind::Object) return false;
    if (!(take(object, "name", step.name) && take(object, "seconds", step.seconds) &&
          take(object, "miles", step.miles) && take(object, "meters", step.meters) &&
          take(object, "untilMiles", step.untilMiles) && take(object, "watts", step.watts) &&
          take(object, "toWatts", step.toWatts) && take(object, "pace", step.pace) &&
          take(object, "toPace", step.toPace) && take(object, "erg", step.erg) &&
          take(object, "repeat", step.repeat))) {
        return false;
    }
    const Value* steps = member(object, "steps");
    if (!steps) return true;
    // The list is created before it is filled, so an empty array stays distinct from an absent
    // key.
    step.steps.emplace();
    return takeSteps(*steps, *step.steps);
}

// The depth of nested lists is bounded by the JSON reader.
bool takeSteps(const Value& list, std::vector<RawStep>& out) {
    if (list.kind != Kind::Array) return false;
    // Sized once up front, so the element handed to `takeStep` is not moved by growth while its
    // nested steps are read.
    out.resize(list.items.size());
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (!takeStep(list.items[i], out[i])) return false;
    }
    return true;
}

std::optional<RawPlan> decode(std::string_view json) {
    const auto tree = strict_json::read(json);
    if (!tree.ok() || tree.value().kind != Kind::Object) return std::nullopt;
    const Value& object = tree.value();
    RawPlan raw;
    if (!(take(object, "name", raw.name) && take(object, "sport", raw.sport) && take(object, "erg", raw.erg) &&
          take(object, "hideClock", raw.hideClock))) {
        return std::nullopt;
    }
    const Value* steps = member(object, "steps");
    // A plan without a list of steps is refused, but an empty list is accepted and gives a draft
    // without entries.
    if (!steps || !takeSteps(*steps, raw.steps)) return std::nullopt;
    return raw;
}

// The number with its fraction cut, when that fits the signed 64-bit range.
std::optional<std::int64_t> cutToWholeInRange(double value) {
    const double cut = std::trunc(value);
    if (!(cut >= -twoTo63 && cut < twoTo63)) return std::nullopt;
    return static_cast<std::int64_t>(cut);
}

// Turns one decoded step into the typed texts, or gives nothing when a whole number is out of
// range. Keys that are absent fall back to values the creator's fields can show.
std::optional<DraftStep> toStep(const RawStep& raw, bool planErg) {
    DraftStep step;
    // Checked before the kind of length is chosen, so seconds out of range refuse the step even
    // when another length is present. 90.7 is cut to 90, and an absent value counts as 0.
    const auto seconds = cutToWholeInRange(raw.seconds.value_or(0.0));
    if (!seconds) return std::nullopt;
    // When several lengths are present, the mark wins, then meters, then miles, then seconds. The
    // first two carry their unit in the text, which is how the writer recognises them again.
    if (raw.untilMiles) {
        step.duration = "to " + plan_text::formatMiles(*raw.untilMiles) + " mi";
    } else if (raw.meters) {
        step.duration = plan_text::formatMeters(*raw.meters) + " m";
    } else if (!raw.miles) {
        step.duration = plan_text::formatDuration(*seconds);
    } else {
        step.duration = plan_text::formatMiles(*raw.miles);
    }
    // Set by the presence of the key, even if a mark or meters supplied the text; the writer tries
    // those forms before it looks at this flag.
    step.miles = raw.miles.has_value();
    step.name = raw.name.value_or("");
    // Without the key the step keeps its default of 150 watts; with it a fraction is cut, so 182.9
    // shows as "182".
    if (raw.watts) {
        const auto watts = cutToWholeInRange(*raw.watts);
        if (!watts) return std::nullopt;
        step.watts = std::to_string(*watts);
    }
    if (raw.toWatts) {
        const auto toWatts = cutToWholeInRange(*raw.toWatts);
        if (!toWatts) return std::nullopt;
        step.toWatts = std::to_string(*toWatts);
    }
    step.pace = raw.pace.value_or("9:30");
    step.toPace = raw.toPace.value_or("");
    // Either end makes a ramp, whatever the plan's sport.
    step.ramp = raw.toWatts || raw.toPace;
    // The step's own value wins over the plan's.
    step.erg = raw.erg.value_or(planErg);
    return step;
}

}  // namespace

std::optional<DraftPlan> DraftPlan::from(std::string_view json) {
    const auto raw = decode(json);
    if (!raw) return std::nullopt;
    // A draft has no such flag for the plan as a whole, so the value is handed down to the steps
    // that lack their own.
    const bool planErg = raw->erg.value_or(true);
    std::vector<DraftEntry> entries;
    entries.reserve(raw->steps.size());
    for (const RawStep& element : raw->steps) {
        DraftEntry entry;
        // The repeat count alone decides that this is a block. A list of steps without a count is
        // ignored, and the element is read as a single step.
        if (element.repeat) {
            entry.isBlock = true;
            entry.repeatCount = std::to_string(*element.repeat);
            // A block without a list becomes a block with no steps. Blocks are one level deep:
            // `toStep` looks at neither the repeat count nor the steps of an inner element.
            for (const RawStep& inner : element.steps.value_or(std::vector<RawStep>{})) {
                auto step = toStep(inner, planErg);
                // One step that cannot be held drops the whole draft, so the caller never gets a
                // partial plan.
                if (!step) return std::nullopt;
                entry.steps.push_back(std::move(*step));
            }
        } else {
            auto step = toStep(element, planErg);
            if (!step) return std::nullopt;
            entry.steps.push_back(std::move(*step));
        }
        entries.push_back(std::move(entry));
    }
    return DraftPlan{.name = raw->name.value_or(""),
                     .sport = raw->sport == "run" ? plan::PlanSport::Run : plan::PlanSport::Bike,
                     .hideClock = raw->hideClock.value_or(false),
                     .entries = std::move(entries)};
}
