/*
 * Checks the text made for numbers, for strings and for whole documents by the JSON writer. Two
 * small helpers collect the output of the append functions in a fresh string, so fixed tables can
 * be compared with it. A randomized test then reads number texts back and compares their digits
 * with the shortest form of the standard library. The last test drives the writer object through
 * nested containers and compares the complete text.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "json/writer.hpp"

namespace {

std::string number_text(double value) {
    std::string out;
    json::append_number(out, value);
    return out;
}

std::string string_text(std::string_view value) {
    std::string out;
    json::append_string(out, value);
    return out;
}

// The digits of a number text without its exponent, leading and trailing zeros: 120.50 -> "1205".
std::string significant_digits(std::string_view text) {
    // Without an 'e', find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('e'));
    std::string digits;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') digits.push_back(ch);
    const auto first = digits.find_first_not_of('0');
    // Zero has no significant digit, so "0.0" and "0e+00" both come out empty and compare equal.
    if (first == std::string::npos) return "";
    return digits.substr(first, digits.find_last_not_of('0') - first + 1);
}

}  // namespace

TEST(JsonWriter, NumberForms) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
    };
    // The entries sit on both sides of each switch of form: 1e-5 is positional but 9.99e-6 is not,
    // and 9999999999999998.0 is positional but 1e16 is not. Whole numbers keep ".0", negative zero
    // keeps its sign, and NaN and the infinities become null because JSON has no number for them.
    const Case cases[] = {
        {250.0, "250.0"},
        {3.35, "3.35"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-0.5, "-0.5"},
        {12.3, "12.3"},
        {4.0, "4.0"},
        {100.0, "100.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-5, "0.00001"},
        {0.000012, "0.000012"},
        {-1.25e-5, "-0.0000125"},
        {9.99e-6, "9.99e-6"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {-2.5e16, "-2.5e+16"},
        {1.2345678901234568e17, "1.2345678901234568e+17"},
        {1e100, "1e+100"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.text;
}

// Any finite double reads back as itself, in the positional form exactly inside [1e-5, 1e16), with no more
// significant digits than the shortest round-trip form.
TEST(JsonWriter, NumbersRoundTripInTheirForm) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        // Even rounds take random bit patterns, which cover the full exponent range but seldom
        // fall in the positional one. Odd rounds spread the decimal exponent evenly over -30 to
        // 30, so about 21 of 60 decades, a third, are positional.
        if (i % 2 == 0) {
            value = std::bit_cast<double>(random());
            if (!std::isfinite(value)) continue;
        } else {
            value = std::pow(10.0, exponent(random)) * ((random() & 1) ? -1 : 1);
        }
        const std::string text = number_text(value);
        double back = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(error, std::errc()) << text;
        // The parse must use up the whole text, or trailing characters would go unnoticed.
        ASSERT_EQ(end, text.data() + text.size()) << text;
        // Comparing bits instead of values also tells -0.0 from 0.0.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;

        const double magnitude = std::fabs(value);
        const bool positional = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e16);
        ASSERT_EQ(text.find('e') == std::string::npos, positional) << text;
        if (positional) {
            ASSERT_NE(text.find('.'), std::string::npos) << text;
        }

        // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters,
        // so 32 are enough. std::to_chars writes no terminator, hence the explicit length below.
        char shortest[32];
        const auto shortest_end = std::to_chars(shortest, shortest + 32, value, std::chars_format::scientific).ptr;
        ASSERT_EQ(significant_digits(text), significant_digits(std::string_view(shortest, shortest_end - shortest)))
            << text;
    }
}

TEST(JsonWriter, StringEscapes) {
    struct Case {
        std::string value;
        const char* text;
    };
    // Control characters below 0x20 are escaped, by a short form where there is one, while 0x7F,
    // the slash and well-formed UTF-8 pass unchanged. In the ill-formed cases a cut-off E2 82 is
    // one subpart, but C0 can't start a sequence and ED can't be followed by A0, so there each
    // byte is replaced on its own.
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"\tnow", R"("say \"hi\"\tnow")"},
        {"back\\slash / slash", R"("back\\slash / slash")"},
        {"\b\f\n\r", R"("\b\f\n\r")"},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"\x1b[0m", R"("\u001b[0m")"},
        {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x9A\xB4", "\"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x9A\xB4\""},
        // Ill-formed UTF-8 becomes U+FFFD, one per maximal ill-formed subpart.
        {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
        {"\xE2\x82", "\"\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) EXPECT_EQ(string_text(c.value), c.text) << c.text;
}

TEST(JsonWriter, CompactStructureWithCommasInWrittenOrder) {
    json::Writer writer;
    // An empty optional is written as null, not left out. The lowest int64 is built by subtraction
    // because 9223372036854775808 doesn't fit the signed type before the minus applies.
    writer.begin_object()
        .member("b", 1)
        .member("a", std::int64_t{-9223372036854775807 - 1})
        .member("u", std::uint32_t{4294967295u})
        .member("x", 2.0)
        .member("flag", true)
        .member("none", std::optional<int>())
        .member("some", std::optional<double>(0.5))
        .member("s", "t");
    // A key takes the next value or container as its value. The elements after it check that a
    // comma also follows a container that has just been closed, even an empty one.
    writer.key("list").begin_array();
    writer.begin_object().end_object();
    writer.begin_array().end_array();
    writer.value(false).value(nullptr);
    writer.end_array();
    writer.key("nested").begin_object().member("k", std::string("v")).end_object();
    writer.end_object();
    EXPECT_EQ(writer.text(),
              R"({"b":1,"a":-9223372036854775808,"u":4294967295,"x":2.0,"flag":true,"none":null,"some":0.5,)"
              R"("s":"t","list":[{},[],false,null],"nested":{"k":"v"}})");
}
