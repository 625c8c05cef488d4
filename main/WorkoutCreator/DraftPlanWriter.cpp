// The plan JSON writer: one line per step, a block's steps indented under it, numbers written as the plan
// reader reads them. The first fault ends the writing with a message naming the step by its number.
#include <cmath>
#include <string>

#include "PlanText/PlanText.hpp"
#include "WorkoutCreator/DraftPlan.hpp"
#include "json/writer.hpp"

namespace {

using plan::PlanError;
using plan::PlanSport;

using Text = Result<std::string, PlanError>;

Err<PlanError> fault(int number, const std::string& what) {
    return Err{PlanError::invalid("Step " + std::to_string(number) + ": " + what)};
}

// A JSON string literal as the platform writer writes a lone string: the quotation mark, the backslash and
// the solidus escaped, control characters as escapes, everything else as UTF-8. Ill-formed UTF-8 becomes
// U+FFFD, so the text stays JSON.
std::string jsonString(std::string_view text) {
    std::string literal;
    json::append_string(literal, text);
    // A solidus in the literal is always a character of the text, never part of an escape.
    std::string out;
    out.reserve(literal.size());
    for (const char c : literal) {
        if (c == '/') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// A whole number the plan reader gets back unchanged: one that a 64-bit floating-point number carries within
// the signed 64-bit range (2^63 − 1 itself reads back as 2^63).
bool readsBack(std::int64_t value) { return static_cast<double>(value) < 9223372036854775808.0; }

// A number of miles typed with the miles flag set: finite and not below 0, so that it reads back and turns
// into a time again.
bool isDistance(std::optional<double> miles) { return miles && std::isfinite(*miles) && *miles >= 0.0; }

Text lengthPart(const DraftStep& step, int number, PlanSport sport) {
    const bool run = sport == PlanSport::Run;
    const std::string length = plan_text::trimmed(step.duration);
    const auto bikeLength = [&] { return fault(number, "a bike step's length is a time, like 5:00"); };
    if (const auto mark = plan_text::parseUntilMiles(length)) {
        if (!run) return bikeLength();
        return "\"untilMiles\": " + plan_text::formatMiles(*mark);
    }
    if (const auto meters = plan_text::parseMeters(length)) {
        if (!run) return bikeLength();
        return "\"meters\": " + plan_text::formatMeters(*meters);
    }
    if (const auto miles = plan_text::parseMiles(length)) {
        if (!run) return bikeLength();
        return "\"miles\": " + plan_text::formatMiles(*miles);
    }
    if (!step.miles) {
        const auto seconds = plan_text::parseDuration(length);
        if (!seconds || !readsBack(*seconds)) {
            return fault(number, "\"" + step.duration + "\" is not a length like " +
                                     (run ? "5:00, 1:30:00, 1.5 mi, 400 m or to 9 mi" : "5:00 or 1:30:00"));
        }
        return "\"seconds\": " + std::to_string(*seconds);
    }
    const auto miles = plan_text::readDecimal(length);
    if (!isDistance(miles)) return fault(number, "\"" + step.duration + "\" is not a distance like 1.5 or 0.25");
    if (!run) return bikeLength();
    return "\"miles\": " + plan_text::formatMiles(*miles);
}

Text stepJSON(const DraftStep& step, int number, PlanSport sport) {
    std::string parts = "{ ";
    const std::string name = plan_text::trimmed(step.name);
    if (!name.empty()) parts += "\"name\": " + jsonString(name) + ", ";
    auto length = lengthPart(step, number, sport);
    if (!length) return length;
    parts += length.value();
    if (sport == PlanSport::Bike) {
        const auto watts = plan_text::readWhole(plan_text::trimmed(step.watts));
        if (!watts || !readsBack(*watts)) return fault(number, "\"" + step.watts + "\" is not a number of watts");
        parts += ", \"watts\": " + std::to_string(*watts);
        if (step.ramp) {
            const auto toWatts = plan_text::readWhole(plan_text::trimmed(step.toWatts));
            if (!toWatts || !readsBack(*toWatts)) return fault(number, "the ramp needs an end in watts");
            parts += ", \"toWatts\": " + std::to_string(*toWatts);
        }
        if (!step.erg) parts += ", \"erg\": false";
    } else {
        parts += ", \"pace\": " + jsonString(plan_text::trimmed(step.pace));
        if (step.ramp) parts += ", \"toPace\": " + jsonString(plan_text::trimmed(step.toPace));
    }
    return parts + " }";
}

}  // namespace

DraftPlan::PlanResult DraftPlan::json() const {
    // Entries that write nothing (a single entry without a step) take no separator either, so the list never
    // ends in a comma.
    std::vector<std::string> written;
    int number = 0;
    for (const DraftEntry& entry : entries) {
        if (!entry.isBlock) {
            if (entry.steps.empty()) continue;
            auto step = stepJSON(entry.steps.front(), ++number, sport);
            if (!step) return step;
            written.push_back("    " + step.value());
            continue;
        }
        const auto rounds = plan_text::readWhole(plan_text::trimmed(entry.repeatCount));
        if (!rounds || *rounds < 1) return fault(number + 1, "repeat count must be a whole number above 0");
        std::string block = "    { \"repeat\": " + std::to_string(*rounds) + ", \"steps\": [\n";
        for (std::size_t i = 0; i < entry.steps.size(); ++i) {
            auto step = stepJSON(entry.steps[i], ++number, sport);
            if (!step) return step;
            block += "      " + step.value() + (i + 1 < entry.steps.size() ? ",\n" : "\n");
        }
        written.push_back(block + "    ]}");
    }

    std::string text = "{\n  \"version\": 1,\n  \"name\": " + jsonString(plan_text::trimmed(name)) + ",\n";
    text += sport == PlanSport::Run ? "  \"sport\": \"run\",\n" : "  \"sport\": \"bike\",\n";
    if (hideClock) text += "  \"hideClock\": true,\n";
    text += "  \"steps\": [\n";
    for (std::size_t i = 0; i < written.size(); ++i) text += written[i] + (i + 1 < written.size() ? ",\n" : "\n");
    text += "  ]\n}\n";
    return text;
}
