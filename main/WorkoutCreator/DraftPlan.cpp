/*
 * Supplies the template entries of a new draft, changes a draft's sport and converts a step's
 * length between time and miles. A sport change first compares the entries with the current
 * sport's template, ids left out: a match is replaced by the other template, while edited entries
 * are adapted in place. Adapting for a bike runs the same miles conversion that a user's toggle
 * does, so both follow one rule through the step's pace.
 */
#include "WorkoutCreator/DraftPlan.hpp"

#include <cmath>

#include "PlanText/PlanText.hpp"
#include "util/rounding.hpp"

namespace {

using plan::PlanSport;

DraftEntry single(DraftStep step) { return DraftEntry{.steps = {std::move(step)}}; }

DraftStep templateStep(const char* name, const char* duration, const char* watts, const char* toWatts,
                       const char* pace, bool ramp) {
    return DraftStep{
        .name = name, .duration = duration, .watts = watts, .toWatts = toWatts, .pace = pace, .ramp = ramp};
}

// What an entry holds, ids aside: tells a template left as it was from one that was edited.
std::vector<std::string> fingerprint(const DraftEntry& entry) {
    // A single entry puts "-" here, so its unused repeat count cannot make a template look edited.
    std::vector<std::string> texts{entry.isBlock ? entry.repeatCount : "-"};
    const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    for (const DraftStep& s : entry.steps) {
        texts.insert(texts.end(), {s.name, s.duration, s.watts, s.toWatts, s.pace, s.toPace, flag(s.ramp),
                                   flag(s.erg), flag(s.miles)});
    }
    return texts;
}

bool sameFingerprints(const std::vector<DraftEntry>& a, const std::vector<DraftEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fingerprint(a[i]) != fingerprint(b[i])) return false;
    }
    return true;
}

// `value` rounded half away from zero, when that whole number fits the signed 64-bit range.
std::optional<std::int64_t> wholeSeconds(double value) {
    const double rounded = std::round(value);
    // The negated test also refuses NaN. 2^63 itself is excluded because casting it to a signed
    // 64-bit integer is undefined.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::vector<DraftEntry> DraftPlan::starting(PlanSport sport) {
    if (sport == PlanSport::Run) {
        return {single(templateStep("Main", "25:00", "150", "", "9:30", false)),
                single(templateStep("Cooldown", "5:00", "150", "", "11:30", false))};
    }
    return {single(templateStep("Warmup", "10:00", "120", "180", "9:30", true)),
            single(templateStep("Main", "20:00", "200", "", "9:30", false)),
            single(templateStep("Cooldown", "5:00", "110", "", "9:30", false))};
}

void DraftPlan::switchSport(PlanSport to) {
    if (to == sport) return;
    // This must run while `sport` still holds the old value, since that picks the template to
    // compare with.
    if (sameFingerprints(entries, starting(sport))) {
        entries = starting(to);
    } else {
        for (DraftEntry& entry : entries) {
            for (DraftStep& step : entry.steps) {
                if (!step.ramp) continue;
                // The missing end is copied from the start, which gives a flat ramp; an end
                // already typed is kept.
                if (to == PlanSport::Run && plan_text::trimmed(step.toPace).empty()) step.toPace = step.pace;
                if (to == PlanSport::Bike && plan_text::trimmed(step.toWatts).empty()) step.toWatts = step.watts;
            }
            if (to != PlanSport::Bike) continue;
            for (DraftStep& step : entry.steps) {
                if (step.miles) step.toggleMiles();
            }
        }
    }
    sport = to;
}

void DraftStep::toggleMiles() {
    const auto secondsPerMile = plan_text::parseDuration(pace);
    const std::string length = plan_text::trimmed(duration);
    // A pace of 0 would divide by zero below, so the text is then left alone.
    if (secondsPerMile && *secondsPerMile >= 1) {
        const double perMile = static_cast<double>(*secondsPerMile);
        if (!miles) {
            if (const auto seconds = plan_text::parseDuration(length)) {
                // At a pace of 9:30, 25:00 is 1500 / 570, so it becomes 2.63 miles; switching back
                // gives 1499 seconds, because two decimals do not hold the exact time.
                duration = plan_text::formatMiles(rounding::to_decimals(static_cast<double>(*seconds) / perMile, 2));
            }
        } else {
            // A length with its unit is tried before the bare number.
            auto distance = plan_text::parseMiles(length);
            if (!distance) distance = plan_text::readDecimal(length);
            if (const auto seconds = distance ? wholeSeconds(*distance * perMile) : std::nullopt) {
                duration = plan_text::formatDuration(*seconds);
            }
        }
    }
    miles = !miles;
}
