/*
 * Reads a stored usage batch back into Counts, all or nothing. The text is parsed into a tree of
 * values, the top level is checked for repeated count keys, and each count member then goes
 * through a reader for its shape: a number, a map, a list or a record. Readers fill their output
 * by reference and may leave it half filled when they fail, which is harmless because read_batch
 * hands out the counts only after the last reader has succeeded. The member names must match those
 * write_batch uses.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "json/strict_reader.hpp"
#include "usage/batch_json.hpp"

namespace usage {
namespace {

using strict_json::Kind;
using strict_json::Value;

// Each reader answers false when the value breaks a rule; the whole text is then ignored.

template <std::unsigned_integral T>
bool read_count(const Value& value, T& out) {
    // The limit is tested before the cast, which would otherwise wrap: for a 32-bit count
    // 4294967296 would become 0. Negative and fractional numbers are refused, not rounded.
    if (value.kind != Kind::Integer || !value.uint64 || *value.uint64 > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(*value.uint64);
    return true;
}

// Any JSON number, as long as it is finite: a value beyond the double range would later be written as null
// and make the whole stored batch unreadable.
bool read_seconds(const Value& value, double& out) {
    if (!value.is_number() || !std::isfinite(value.number)) return false;
    out = value.number;
    return true;
}

bool read_flag(const Value& value, bool& out) {
    if (value.kind != Kind::Boolean) return false;
    out = value.boolean;
    return true;
}

bool read_text(const Value& value, std::string& out) {
    if (value.kind != Kind::String) return false;
    out = value.string;
    return true;
}

// A record object: no key given twice; members with other keys are skipped.
bool is_record(const Value& value) {
    // With no key repeated, the find calls of the member readers cannot depend on which of two
    // equal keys is met first.
    return value.kind == Kind::Object && strict_json::repeated_key(value) == nullptr;
}

// Fails when the key is absent; a present member must also satisfy its reader, which takes the
// value itself and not the record.
template <typename Read>
bool required(const Value& record, std::string_view key, Read&& read) {
    const Value* member = record.find(key);
    return member != nullptr && read(*member);
}

// Absence is accepted and leaves the output at its default. A null is a present member, so it
// still goes to the reader, and read_count, for one, refuses it.
template <typename Read>
bool optional_member(const Value& record, std::string_view key, Read&& read) {
    const Value* member = record.find(key);
    return member == nullptr || read(*member);
}

// In the maps any string is a key, and a repeated key keeps its last value.
template <typename V, typename ReadValue>
bool read_map(const Value& value, KeyedCounts<V>& out, ReadValue&& read_value) {
    // No is_record check here, since that would reject the repeated keys which maps allow.
    if (value.kind != Kind::Object) return false;
    for (const auto& member : value.members) {
        V parsed{};
        if (!read_value(member.value, parsed)) return false;
        // Assigning is what makes the last value win; emplace would keep the first. Earlier values
        // of a repeated key must still be valid, as each is parsed before it is stored.
        out.insert_or_assign(member.key, parsed);
    }
    return true;
}

// Reads an array of records, checking each item with is_record first, so the entry readers passed
// in need not do so. The length is not limited here; merge_counts applies the cap when the batch
// is added to other counts.
template <typename Entry, typename ReadEntry>
bool read_list(const Value& value, std::vector<Entry>& out, ReadEntry&& read_entry) {
    if (value.kind != Kind::Array) return false;
    out.reserve(value.items.size());
    for (const auto& item : value.items) {
        // A fresh entry for each item, so an optional member missing from one record cannot take
        // over the value of the record before it.
        Entry entry;
        if (!is_record(item) || !read_entry(item, entry)) return false;
        out.push_back(std::move(entry));
    }
    return true;
}

// All members are required, so one that write_workouts left out would make the whole batch
// unreadable.
bool read_workout(const Value& record, WorkoutEntry& w) {
    return required(record, "kind", [&](const Value& v) { return read_text(v, w.kind); }) &&
           required(record, "plan", [&](const Value& v) { return read_flag(v, w.plan); }) &&
           required(record, "erg", [&](const Value& v) { return read_flag(v, w.erg); }) &&
           required(record, "gearing", [&](const Value& v) { return read_flag(v, w.gearing); }) &&
           required(record, "overlay", [&](const Value& v) { return read_flag(v, w.overlay); }) &&
           required(record, "stepChime", [&](const Value& v) { return read_flag(v, w.step_chime); }) &&
           required(record, "minutes", [&](const Value& v) { return read_count(v, w.minutes); }) &&
           required(record, "outcome", [&](const Value& v) { return read_text(v, w.outcome); });
}

bool read_push(const Value& record, PushEntry& p) {
    return required(record, "ok", [&](const Value& v) { return read_flag(v, p.ok); }) &&
           required(record, "code", [&](const Value& v) { return read_text(v, p.code); }) &&
           optional_member(record, "seconds", [&](const Value& v) {
               // Null and a missing member mean the same and leave p.seconds without a value,
               // which stays distinct from a stored 0.
               if (v.is_null()) return true;
               // read_count needs a plain integer to fill, so the optional is set only after the
               // value has passed.
               std::uint32_t seconds = 0;
               if (!read_count(v, seconds)) return false;
               p.seconds = seconds;
               return true;
           });
}

bool read_update(const Value& record, UpdateEntry& u) {
    return required(record, "from", [&](const Value& v) { return read_text(v, u.from); }) &&
           required(record, "to", [&](const Value& v) { return read_text(v, u.to); }) &&
           required(record, "ok", [&](const Value& v) { return read_flag(v, u.ok); });
}

// Called directly for a member of the batch and not through read_list, so it has to make the
// is_record check itself. An empty object is valid and leaves the four counts at 0.
bool read_landscape(const Value& record, LandscapeEntry& l) {
    return is_record(record) &&
           optional_member(record, "minutes", [&](const Value& v) { return read_count(v, l.minutes); }) &&
           optional_member(record, "frames", [&](const Value& v) { return read_count(v, l.frames); }) &&
           optional_member(record, "framesOver20ms",
                           [&](const Value& v) { return read_count(v, l.frames_over_20ms); }) &&
           optional_member(record, "framesOver33ms",
                           [&](const Value& v) { return read_count(v, l.frames_over_33ms); });
}

bool read_onboarding(const Value& record, OnboardingEntry& o) {
    // The record itself may not repeat a key, while the furthest map inside it may, because
    // read_map handles that one.
    return is_record(record) && optional_member(record, "furthest", [&](const Value& v) {
               return read_map(v, o.furthest, read_count<std::uint32_t>);
           }) && optional_member(record, "finished", [&](const Value& v) { return read_count(v, o.finished); });
}

// The members whose repetition makes a batch invalid. A count added to read_batch belongs here as
// well, or a repeated key would go unnoticed.
constexpr std::array<std::string_view, 8> COUNT_KEYS = {"launches", "pushes",   "panels",    "updates",
                                                        "workouts", "problems", "landscape", "onboarding"};

// Other members of the batch object (the context among them) are skipped and may repeat; a count key may not.
bool count_key_repeated(const Value& batch) {
    std::array<int, COUNT_KEYS.size()> seen{};
    for (const auto& member : batch.members) {
        for (std::size_t i = 0; i < COUNT_KEYS.size(); ++i) {
            // The second sighting of a key ends the search: with "launches" given twice, its slot
            // goes from 1 to 2 and the batch is refused.
            if (member.key == COUNT_KEYS[i] && ++seen[i] > 1) return true;
        }
    }
    return false;
}

}  // namespace

std::optional<Counts> read_batch(std::string_view text) {
    // Only white space may surround the object; the shared reader would skip a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    auto parsed = strict_json::read(text);
    if (!parsed) return std::nullopt;
    const Value& batch = *parsed;
    if (batch.kind != Kind::Object || count_key_repeated(batch)) return std::nullopt;
    Counts c;
    // The chain stops at the first reader that fails. A batch without some of these members is
    // still valid, and the empty object {} reads as default Counts.
    const bool valid =
        optional_member(batch, "launches", [&](const Value& v) { return read_count(v, c.launches); }) &&
        optional_member(batch, "panels", [&](const Value& v) { return read_map(v, c.panels, read_seconds); }) &&
        optional_member(batch, "workouts", [&](const Value& v) { return read_list(v, c.workouts, read_workout); }) &&
        optional_member(batch, "pushes", [&](const Value& v) { return read_list(v, c.pushes, read_push); }) &&
        optional_member(batch, "updates", [&](const Value& v) { return read_list(v, c.updates, read_update); }) &&
        optional_member(batch, "problems",
                        [&](const Value& v) { return read_map(v, c.problems, read_count<std::uint32_t>); }) &&
        optional_member(batch, "landscape", [&](const Value& v) { return read_landscape(v, c.landscape); }) &&
        optional_member(batch, "onboarding", [&](const Value& v) { return read_onboarding(v, c.onboarding); });
    if (!valid) return std::nullopt;
    return c;
}

}  // namespace usage
