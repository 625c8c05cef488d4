#pragma once
// A strict JSON reader for files that come from outside: it reads one whole JSON text into a small tree that
// keeps every object member in written order, repeated keys included, so that each format decides for itself
// what a repeated key means. It tells integer tokens (no fraction, no exponent) from other numbers, refuses
// anything but white space after the value, refuses nesting deeper than `MAX_DEPTH` without recursing, and
// knows for every value where in the text it stood, so messages can point at the fault.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace strict_json {

inline constexpr std::size_t MAX_DEPTH = 128;

enum class Kind { Null, Boolean, Integer, Number, String, Array, Object };

// "null", "a boolean", "an integer", "a number", "a string", "an array", "an object".
const char* kind_name(Kind kind);

struct Member;

struct Value {
    Kind kind = Kind::Null;
    // 1-based index of the value's last byte in the text (of its opening bracket for arrays and objects).
    std::size_t position = 0;
    bool boolean = false;
    // Integer and Number. An integer token beyond 64 bits is kept here only approximately.
    double number = 0.0;
    // An Integer token's exact value, each when it fits the type.
    std::optional<std::int64_t> int64;
    std::optional<std::uint64_t> uint64;
    std::string string;
    std::vector<Value> items;
    std::vector<Member> members;  // in written order; repeated keys are kept

    bool is_null() const { return kind == Kind::Null; }
    // Integers are numbers too.
    bool is_number() const { return kind == Kind::Integer || kind == Kind::Number; }
    // The first member named `key`, or nullptr (also when this is not an object).
    const Value* find(std::string_view key) const;
};

struct Member {
    std::string key;
    std::size_t position = 0;  // 1-based index of the key's closing quote
    Value value;
};

struct ReadError {
    std::string description;  // what is wrong, ending with "at byte N"
    std::size_t position = 0;
};

// Reads `text` as exactly one JSON value, surrounded by nothing but white space.
Result<Value, ReadError> read(std::string_view text);

// The second member of the first key that an object repeats, or nullptr. Looks at this object only.
const Member* repeated_key(const Value& object);

// The same, searching every object in the whole tree (depth first, in written order).
const Member* repeated_key_anywhere(const Value& value);

}  // namespace strict_json
