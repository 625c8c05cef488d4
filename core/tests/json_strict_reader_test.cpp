/*
 * Feeds JSON texts to the strict reader and checks the value tree or the error that comes back.
 * Accepted texts go through one helper that unwraps the result, after which the tests look at
 * kinds, numbers, member order and byte positions. Refused texts are read directly, so that the
 * description and position of the error can be compared. Positions count bytes from 1 throughout,
 * and the repeated-key searches run afterwards on a finished tree, because the reader itself
 * accepts repeats.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/strict_reader.hpp"

using strict_json::Kind;
using strict_json::Value;

namespace {

// Uses EXPECT rather than ASSERT because an ASSERT can't leave a function that returns a value.
// After a failed read the caller gets a default Value, so the failure is recorded and the test
// goes on.
Value read_ok(std::string_view text) {
    auto result = strict_json::read(text);
    EXPECT_TRUE(result.ok()) << text << " -> " << (result.ok() ? "" : result.error().description);
    return result.ok() ? std::move(result).value() : Value{};
}

}  // namespace

TEST(StrictJson, KeepsEveryMemberInWrittenOrderRepeatsIncluded) {
    const Value v = read_ok(R"( {"b": 1, "a": [true, null, "x"], "b": {"c": false}} )");
    ASSERT_EQ(v.kind, Kind::Object);
    ASSERT_EQ(v.members.size(), 3u);
    EXPECT_EQ(v.members[0].key, "b");
    EXPECT_EQ(v.members[1].key, "a");
    EXPECT_EQ(v.members[2].key, "b");
    EXPECT_EQ(v.find("b")->kind, Kind::Integer);  // find gives the first
    const auto& items = v.find("a")->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].boolean);
    EXPECT_TRUE(items[1].is_null());
    EXPECT_EQ(items[2].string, "x");
    EXPECT_EQ(v.members[2].value.find("c")->kind, Kind::Boolean);
    EXPECT_EQ(v.find("missing"), nullptr);

    // The result is a pointer into the tree, so it is valid only while v lives and is unchanged.
    // It names the second "b", the member that repeats, not the one it repeats.
    const auto* repeat = strict_json::repeated_key(v);
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat, &v.members[2]);
}

TEST(StrictJson, RepeatedKeysAreFoundAtAnyDepthButOnlyWithinOneObject) {
    struct Case {
        const char* text;
        const char* repeated;  // nullptr: none
    };
    // The same key in a parent and its child, or in two neighbouring objects, is no repeat. In the
    // fourth text both levels have one, and the outer "s" is reported before the inner "k".
    const Case cases[] = {
        {R"({"a": 1, "b": {"a": 2}})", nullptr},
        {R"([{"a": 1}, {"a": 2}])", nullptr},
        {R"({"a": [{"x": 1, "y": 2, "x": 3}]})", "x"},
        {R"({"s": {"k": 1, "k": 2}, "s": 3})", "s"},
        {R"("text")", nullptr},
    };
    for (const auto& c : cases) {
        const Value v = read_ok(c.text);
        const auto* repeat = strict_json::repeated_key_anywhere(v);
        if (c.repeated == nullptr) {
            EXPECT_EQ(repeat, nullptr) << c.text;
        } else {
            ASSERT_NE(repeat, nullptr) << c.text;
            EXPECT_EQ(repeat->key, c.repeated) << c.text;
        }
    }
}

TEST(StrictJson, TellsIntegerTokensFromOtherNumbers) {
    struct Case {
        const char* text;
        Kind kind;
        std::optional<std::int64_t> int64;
        std::optional<std::uint64_t> uint64;
        double number;
    };
    // The spelling decides the kind, not the value: 1.0 and 1e2 are Number although they are
    // whole. An Integer fills just those of int64 and uint64 that can hold it, so 2^63 has only
    // uint64, and one below INT64_MIN has neither. The double is there in all these cases, rounded
    // if need be.
    const Case cases[] = {
        {"1", Kind::Integer, 1, 1u, 1.0},
        {"-0", Kind::Integer, 0, 0u, 0.0},
        {"-5", Kind::Integer, -5, std::nullopt, -5.0},
        {"1.0", Kind::Number, std::nullopt, std::nullopt, 1.0},
        {"1e2", Kind::Number, std::nullopt, std::nullopt, 100.0},
        {"2.5E-1", Kind::Number, std::nullopt, std::nullopt, 0.25},
        {"9223372036854775807", Kind::Integer, INT64_MAX, 9223372036854775807u, 9223372036854775807.0},
        {"9223372036854775808", Kind::Integer, std::nullopt, 9223372036854775808u, 9223372036854775808.0},
        {"18446744073709551615", Kind::Integer, std::nullopt, UINT64_MAX, 18446744073709551615.0},
        {"-9223372036854775809", Kind::Integer, std::nullopt, std::nullopt, -9223372036854775809.0},
        {"100000000000000000000000000", Kind::Integer, std::nullopt, std::nullopt, 1e26},
    };
    for (const auto& c : cases) {
        const Value v = read_ok(c.text);
        EXPECT_EQ(v.kind, c.kind) << c.text;
        EXPECT_EQ(v.int64, c.int64) << c.text;
        EXPECT_EQ(v.uint64, c.uint64) << c.text;
        EXPECT_DOUBLE_EQ(v.number, c.number) << c.text;
        EXPECT_TRUE(v.is_number()) << c.text;
    }
}

TEST(StrictJson, PositionsPointAtTheEndOfEachToken) {
    //                              1234567890123456789012345678
    const Value v = read_ok(R"({"version": 1.0, "n": "ab"})");
    // An object is placed at its opening brace, the token that starts it, and not at its closing
    // one.
    EXPECT_EQ(v.position, 1u);
    EXPECT_EQ(v.members[0].position, 10u);        // closing quote of "version"
    EXPECT_EQ(v.members[0].value.position, 15u);  // last digit of 1.0
    EXPECT_EQ(v.members[1].value.position, 26u);  // closing quote of "ab"
    EXPECT_EQ(read_ok("  42").position, 4u);      // a number that ends the text
    EXPECT_EQ(read_ok("[7]").items[0].position, 2u);
}

TEST(StrictJson, RefusesMalformedTextWithTheBytePosition) {
    struct Case {
        std::string text;
        std::string contains;  // part of the description
        std::size_t position;
    };
    // Where the text stops too early, the position is one past its end: 1 for empty text, 6 for
    // the five bytes of "[1, 2". Otherwise it is the byte at which reading failed, such as the
    // brace at byte 10 that cuts "tru" short, or the last digit of 1e400. The NUL cases give their
    // length explicitly, since a plain literal would end at the NUL and hide it.
    const Case cases[] = {
        {"", "unexpected end of input", 1},
        {"   ", "unexpected end of input", 4},
        {R"({"a": tru})", "invalid literal", 10},
        {R"({"a": 1,})", "object key", 9},
        {"{} x", "expected end of input", 4},
        {"{}{}", "expected end of input", 3},
        {"[1] // note", "expected end of input", 5},
        {"{\"a\": 1e400}", "number out of range", 11},
        {"{\"a\": \"\xff\"}", "invalid string", 8},
        {"{\"a\": \"\x01\"}", "control character", 8},
        {std::string("{}\0garbage", 10), "NUL", 3},
        {std::string("{}\0", 3), "NUL", 3},
        {"'single'", "invalid literal", 1},
        {"[1, 2", "unexpected end of input", 6},
    };
    for (const auto& c : cases) {
        const auto result = strict_json::read(c.text);
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_NE(result.error().description.find(c.contains), std::string::npos) << result.error().description;
        EXPECT_EQ(result.error().position, c.position) << result.error().description;
        EXPECT_EQ(result.error().description.find("last read"), std::string::npos) << result.error().description;
        // The description repeats the position in words, and both must agree.
        EXPECT_TRUE(result.error().description.ends_with(" at byte " + std::to_string(c.position)))
            << result.error().description;
    }
}

TEST(StrictJson, AcceptsSurroundingWhiteSpaceAndDecodesEscapes) {
    const Value v = read_ok(" \t\r\n{\"k\\u00e9y\": \"a\\\"b\\n\\u20ac\"}\n\n");
    ASSERT_EQ(v.members.size(), 1u);
    EXPECT_EQ(v.members[0].key, "k\xc3\xa9y");
    EXPECT_EQ(v.members[0].value.string, "a\"b\n\xe2\x82\xac");
}

TEST(StrictJson, RefusesDeepNestingWithoutExhaustingTheStack) {
    const std::string deepest_allowed = std::string(strict_json::MAX_DEPTH, '[') + std::string(strict_json::MAX_DEPTH, ']');
    EXPECT_TRUE(strict_json::read(deepest_allowed).ok());

    // With 128 levels allowed, the 129th bracket is the first one refused, which is why the error
    // stands at byte 129.
    const std::string one_more = "[" + deepest_allowed + "]";
    const auto refused = strict_json::read(one_more);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().description, "nesting deeper than 128 levels at byte 129");

    // These brackets are never closed, so an error about depth, not about the end of input, shows
    // that reading stopped at the limit instead of descending 100000 levels.
    const auto brackets = strict_json::read(std::string(100000, '['));
    ASSERT_FALSE(brackets.ok());
    EXPECT_NE(brackets.error().description.find("nesting deeper"), std::string::npos);

    std::string objects;
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_FALSE(strict_json::read(objects).ok());
}
