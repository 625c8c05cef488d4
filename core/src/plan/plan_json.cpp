#include "plan/plan_json.hpp"

#include <fmt/format.h>

#include <optional>
#include <utility>

#include "json/strict_reader.hpp"

namespace plan {

namespace {

using strict_json::Kind;
using strict_json::Value;

// The first fault found while taking values out of the tree.
struct Fault {
    std::string description;
};

template <typename T>
using Read = Result<T, Fault>;

Fault wrong_type(std::string_view key, const char* expected, const Value& value) {
    return Fault{fmt::format("\"{}\" must be {}, not {} at byte {}", key, expected,
                             strict_json::kind_name(value.kind), value.position)};
}

Read<Unit> take_string(std::string_view key, const Value& value, std::optional<std::string>& out) {
    if (value.kind != Kind::String) return Err{wrong_type(key, "a string", value)};
    out = value.string;
    return Unit{};
}

Read<Unit> take_number(std::string_view key, const Value& value, std::optional<double>& out) {
    if (!value.is_number()) return Err{wrong_type(key, "a number", value)};
    out = value.number;
    return Unit{};
}

Read<Unit> take_bool(std::string_view key, const Value& value, std::optional<bool>& out) {
    if (value.kind != Kind::Boolean) return Err{wrong_type(key, "true or false", value)};
    out = value.boolean;
    return Unit{};
}

Read<Unit> take_integer(std::string_view key, const Value& value, std::optional<std::int64_t>& out) {
    if (value.kind != Kind::Integer) return Err{wrong_type(key, "an integer", value)};
    if (!value.int64) return Err{Fault{fmt::format("\"{}\" is out of range at byte {}", key, value.position)}};
    out = *value.int64;
    return Unit{};
}

Read<Unit> take_steps(const Value& value, std::optional<std::vector<RawStep>>& out);

Read<RawStep> read_step(const Value& value) {
    if (value.kind != Kind::Object) {
        return Err{Fault{fmt::format("each of \"steps\" must be an object, not {} at byte {}",
                                     strict_json::kind_name(value.kind), value.position)}};
    }
    RawStep step;
    for (const auto& member : value.members) {
        const std::string& key = member.key;
        const Value& v = member.value;
        if (v.is_null()) continue;
        Read<Unit> taken = Unit{};
        if (key == "name") taken = take_string(key, v, step.name);
        else if (key == "seconds") taken = take_number(key, v, step.seconds);
        else if (key == "miles") taken = take_number(key, v, step.miles);
        else if (key == "meters") taken = take_number(key, v, step.meters);
        else if (key == "untilMiles") taken = take_number(key, v, step.until_miles);
        else if (key == "watts") taken = take_number(key, v, step.watts);
        else if (key == "toWatts") taken = take_number(key, v, step.to_watts);
        else if (key == "pace") taken = take_string(key, v, step.pace);
        else if (key == "toPace") taken = take_string(key, v, step.to_pace);
        else if (key == "erg") taken = take_bool(key, v, step.erg);
        else if (key == "repeat") taken = take_integer(key, v, step.repeat);
        else if (key == "steps") taken = take_steps(v, step.steps);
        if (!taken.ok()) return Err{std::move(taken).error()};
    }
    return step;
}

// Blocks may not nest, but the reader takes nested "steps" as written and leaves the refusal to the
// validator, which names the step. The depth is bounded by the JSON reader.
Read<Unit> take_steps(const Value& value, std::optional<std::vector<RawStep>>& out) {
    if (value.kind != Kind::Array) return Err{wrong_type("steps", "an array", value)};
    std::vector<RawStep> steps;
    steps.reserve(value.items.size());
    for (const Value& item : value.items) {
        auto step = read_step(item);
        if (!step.ok()) return Err{std::move(step).error()};
        steps.push_back(std::move(step).value());
    }
    out = std::move(steps);
    return Unit{};
}

Read<RawPlan> read_plan(const Value& value) {
    if (value.kind != Kind::Object) {
        return Err{Fault{fmt::format("expected a JSON object, not {} at byte {}", strict_json::kind_name(value.kind),
                                     value.position)}};
    }
    RawPlan plan;
    for (const auto& member : value.members) {
        const std::string& key = member.key;
        const Value& v = member.value;
        if (v.is_null()) continue;
        Read<Unit> taken = Unit{};
        if (key == "version") taken = take_integer(key, v, plan.version);
        else if (key == "name") taken = take_string(key, v, plan.name);
        else if (key == "sport") taken = take_string(key, v, plan.sport);
        else if (key == "erg") taken = take_bool(key, v, plan.erg);
        else if (key == "ftpTest") taken = take_string(key, v, plan.ftp_test);
        else if (key == "hideClock") taken = take_bool(key, v, plan.hide_clock);
        else if (key == "steps") taken = take_steps(v, plan.steps);
        if (!taken.ok()) return Err{std::move(taken).error()};
    }
    return plan;
}

}  // namespace

Result<RawPlan, std::string> read_plan_json(std::string_view json) {
    auto tree = strict_json::read(json);
    if (!tree.ok()) return Err{std::move(tree).error().description};
    if (const auto* repeat = strict_json::repeated_key_anywhere(tree.value())) {
        return Err{fmt::format("\"{}\" is given twice at byte {}", repeat->key, repeat->position)};
    }
    auto plan = read_plan(tree.value());
    if (!plan.ok()) return Err{std::move(plan).error().description};
    return std::move(plan).value();
}

}  // namespace plan
