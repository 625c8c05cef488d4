/*
 * Turns plan JSON into a RawPlan, checking the type of each known field and leaving ranges and
 * combinations to the plan builder. The text is first read into a tree, which is searched for
 * repeated keys and then walked member by member. Small `take_` functions check one value and fill
 * one optional field, while take_steps and read_step call each other to follow nested steps. The
 * first fault stops the walk and is passed up as a message with its byte position.
 */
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

// Gives the key, the type wanted, the type found and the byte position, so that the spot can be
// found in the plan text.
Fault wrong_type(std::string_view key, const char* expected, const Value& value) {
    return Fault{fmt::format("\"{}\" must be {}, not {} at byte {}", key, expected,
                             strict_json::kind_name(value.kind), value.position)};
}

// Like the other `take_` functions, this writes `out` only on success. A field that stays absent
// therefore means the key was missing or null.
Read<Unit> take_string(std::string_view key, const Value& value, std::optional<std::string>& out) {
    if (value.kind != Kind::String) return Err{wrong_type(key, "a string", value)};
    out = value.string;
    return Unit{};
}

Read<Unit> take_number(std::string_view key, const Value& value, std::optional<double>& out) {
    // Asks is_number instead of comparing with one kind, because integers have a kind of their own
    // and "seconds": 300 must pass.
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
    // An integer that does not fit 64 bits gets its own message, since its type is right and only
    // its size is wrong.
    if (!value.int64) return Err{Fault{fmt::format("\"{}\" is out of range at byte {}", key, value.position)}};
    out = *value.int64;
    return Unit{};
}

// Hands each member that is not null to `take` in written order, stopping at the first fault.
template <typename Take>
Read<Unit> take_members(const Value& object, Take take) {
    for (const auto& member : object.members) {
        // Null counts as not given: "watts": null leaves the field absent, exactly as if the key
        // were not there.
        if (member.value.is_null()) continue;
        if (auto taken = take(member.key, member.value); !taken.ok()) return taken;
    }
    return Unit{};
}

// Declared ahead because read_step needs it for a block's children, while its own body calls
// read_step.
Read<Unit> take_steps(const Value& value, std::optional<std::vector<RawStep>>& out);

Read<RawStep> read_step(const Value& value) {
    if (value.kind != Kind::Object) {
        return Err{Fault{fmt::format("each of \"steps\" must be an object, not {} at byte {}",
                                     strict_json::kind_name(value.kind), value.position)}};
    }
    // Every field starts absent, and the builder later tells from that which ones were written.
    RawStep step;
    auto taken = take_members(value, [&](const std::string& key, const Value& v) -> Read<Unit> {
        if (key == "name") return take_string(key, v, step.name);
        if (key == "seconds") return take_number(key, v, step.seconds);
        if (key == "miles") return take_number(key, v, step.miles);
        if (key == "meters") return take_number(key, v, step.meters);
        if (key == "untilMiles") return take_number(key, v, step.until_miles);
        if (key == "watts") return take_number(key, v, step.watts);
        if (key == "toWatts") return take_number(key, v, step.to_watts);
        if (key == "pace") return take_string(key, v, step.pace);
        if (key == "toPace") return take_string(key, v, step.to_pace);
        if (key == "erg") return take_bool(key, v, step.erg);
        if (key == "repeat") return take_integer(key, v, step.repeat);
        if (key == "steps") return take_steps(v, step.steps);
        // An unknown key is no fault here. A misspelt "seconds" is passed over, and the builder
        // then reports that the length is missing.
        return Unit{};
    });
    if (!taken.ok()) return Err{std::move(taken).error()};
    return step;
}

// Blocks may not nest, but the reader takes nested "steps" as written and leaves the refusal to the
// validator, which names the step. The depth is bounded by the JSON reader.
Read<Unit> take_steps(const Value& value, std::optional<std::vector<RawStep>>& out) {
    if (value.kind != Kind::Array) return Err{wrong_type("steps", "an array", value)};
    std::vector<RawStep> steps;
    steps.reserve(value.items.size());
    // A fault in one item drops the items read before it, since `out` is filled only after the
    // loop.
    for (const Value& item : value.items) {
        auto step = read_step(item);
        if (!step.ok()) return Err{std::move(step).error()};
        steps.push_back(std::move(step).value());
    }
    // An empty array arrives as a present but empty list, which the builder refuses.
    out = std::move(steps);
    return Unit{};
}

// Reads the top level the way read_step reads a step. A missing "sport" or "steps" passes here and
// is refused by the builder.
Read<RawPlan> read_plan(const Value& value) {
    if (value.kind != Kind::Object) {
        return Err{Fault{fmt::format("expected a JSON object, not {} at byte {}", strict_json::kind_name(value.kind),
                                     value.position)}};
    }
    RawPlan plan;
    auto taken = take_members(value, [&](const std::string& key, const Value& v) -> Read<Unit> {
        if (key == "version") return take_integer(key, v, plan.version);
        if (key == "name") return take_string(key, v, plan.name);
        if (key == "sport") return take_string(key, v, plan.sport);
        if (key == "erg") return take_bool(key, v, plan.erg);
        if (key == "ftpTest") return take_string(key, v, plan.ftp_test);
        if (key == "hideClock") return take_bool(key, v, plan.hide_clock);
        if (key == "steps") return take_steps(v, plan.steps);
        return Unit{};  // other keys are ignored
    });
    if (!taken.ok()) return Err{std::move(taken).error()};
    return plan;
}

}  // namespace

// The one way in from outside: a failure in any stage comes back as plain text, without the Fault
// wrapper used inside.
Result<RawPlan, std::string> read_plan_json(std::string_view json) {
    auto tree = strict_json::read(json);
    if (!tree.ok()) return Err{std::move(tree).error().description};
    // Checked over the whole tree before any field is taken, so a repeat under an ignored key is
    // refused too. Without this, the later of two "watts" would silently overwrite the earlier
    // one.
    if (const auto* repeat = strict_json::repeated_key_anywhere(tree.value())) {
        return Err{fmt::format("\"{}\" is given twice at byte {}", repeat->key, repeat->position)};
    }
    auto plan = read_plan(tree.value());
    if (!plan.ok()) return Err{std::move(plan).error().description};
    return std::move(plan).value();
}

}  // namespace plan
