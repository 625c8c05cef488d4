/*
 * Checks the text helpers that decode and encode UTF-8, classify characters, cut strings and write
 * doubles without an exponent. Most tests run a small table of inputs and compare the resulting
 * bytes. The character helpers work on whole scalar values rather than bytes, so many inputs mix
 * one- to four-byte sequences or place a broken one beside good text.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/characters.hpp"
#include "text/decimal.hpp"
#include "text/utf8.hpp"

namespace {

// U+FFFD in UTF-8, the mark that stands in the output for ill-formed input.
const std::string FFFD = "\xEF\xBF\xBD";

TEST(Utf8Lossy, WellFormedTextPassesUnchanged) {
    // The length 10 is given for the string with the zero byte, because a plain literal would end
    // at that byte and the test would lose "inside".
    const std::string samples[] = {
        "",
        "KICKR CORE",
        "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\xB4",           // é, €, 🚴
        std::string("nul\0inside", 10),
        "\xF4\x8F\xBF\xBF \xEE\x80\x80 \xED\x9F\xBF",            // U+10FFFF, U+E000, U+D7FF
    };
    for (const auto& s : samples) {
        // Well-formed input must come back byte for byte, both from the lossy decoder and from a
        // round trip through scalar values.
        EXPECT_EQ(text::decode_utf8_lossy(s), s);
        EXPECT_EQ(text::encode_utf8(text::decode_utf8_scalars(s)), s);
    }
    EXPECT_EQ(text::decode_utf8_scalars("\xC3\xA9\xF0\x9F\x9A\xB4"), std::u32string(U"\u00E9\U0001F6B4"));
}

TEST(Utf8Lossy, IllFormedSequencesBecomeOneReplacementPerMaximalSubpart) {
    // A replacement covers the longest start of a valid sequence. E2 82 at the end fits a
    // three-byte sequence so far and gives one mark, but in ED A0 80 the A0 may not follow ED, so
    // ED, A0 and 80 give one mark each.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        // The standard's own example: a truncated 4-byte, a truncated 3-byte, a lone lead, stray continuations.
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + FFFD + FFFD + FFFD + "b" + FFFD + "c" + FFFD + FFFD + "d"},
        {"\xC0\xAF", FFFD + FFFD},                         // overlong '/'
        {"\xE0\x80\xAF", FFFD + FFFD + FFFD},              // overlong, second byte out of range
        {"\xED\xA0\x80", FFFD + FFFD + FFFD},              // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},   // above U+10FFFF
        {"\xF5\xFF", FFFD + FFFD},                         // bytes that never start a sequence
        {"ab\xE2\x82", "ab" + FFFD},                       // cut off at the end
        {"\xE2\x82\xE2\x82\xAC", FFFD + "\xE2\x82\xAC"},   // a cut sequence before a whole one
        {"\xF0\x9F\x9A", FFFD},
    };
    for (const auto& c : cases) EXPECT_EQ(text::decode_utf8_lossy(c.in), c.out) << c.in;
}

TEST(Utf8Lossy, EncodingReplacesValuesThatAreNotScalars) {
    // 0xD800 is a surrogate and 0x110000 lies one past the last code point, so neither has a UTF-8
    // form.
    EXPECT_EQ(text::encode_utf8(std::u32string{0xD800, U'a', 0x110000}), FFFD + "a" + FFFD);
}

TEST(TextCharacters, ControlsAreC0DelAndC1) {
    EXPECT_TRUE(text::is_control(0x00));
    EXPECT_TRUE(text::is_control(0x1F));
    EXPECT_TRUE(text::is_control(0x7F));
    EXPECT_TRUE(text::is_control(0x85));
    EXPECT_TRUE(text::is_control(0x9F));
    EXPECT_FALSE(text::is_control(0x20));
    EXPECT_FALSE(text::is_control(0x7E));
    EXPECT_FALSE(text::is_control(0xA0));
    EXPECT_FALSE(text::is_control(0x200B));
    // C1 controls as UTF-8 (U+0085 NEL, U+009B CSI) go, the bytes 0x85 alone are ill-formed and stay replaced.
    EXPECT_EQ(text::drop_controls("a\tb\r\n\x1B[1m\x7F" "c\xC2\x85\xC2\x9B" "d\xC3\xA9"), "ab[1mcd\xC3\xA9");
    EXPECT_EQ(text::drop_controls("x\x85y"), "x" + FFFD + "y");
}

TEST(TextCharacters, TrimsUnicodeWhiteSpaceOnly) {
    // Only the ends are trimmed: the two spaces inside "a  b" stay, and a text of nothing but
    // white space becomes empty.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"  KICKR  ", "KICKR"},
        {"\t\n\v\f\r x \r\n", "x"},
        {"\xC2\xA0\xE3\x80\x80" "Neo 2T\xE2\x80\x89\xE2\x80\xA8\xE2\x80\xAF\xE2\x81\x9F\xE1\x9A\x80", "Neo 2T"},
        {"\xE2\x80\x8B" "zwsp\xE2\x80\x8B", "\xE2\x80\x8B" "zwsp\xE2\x80\x8B"},  // U+200B is not white space
        {"   ", ""},
        {"", ""},
        {"a  b", "a  b"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::trim_white_space(c.in), c.out) << c.in;
    EXPECT_TRUE(text::is_white_space(0x85));
    EXPECT_TRUE(text::is_white_space(0x200A));
    EXPECT_FALSE(text::is_white_space(0x200B));
    EXPECT_FALSE(text::is_white_space(0x180E));
}

TEST(TextCharacters, TruncatesByScalarValuesNeverInsideACharacter) {
    const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\xB4z";  // a é € 🚴 z: 5 scalars, 11 bytes
    EXPECT_EQ(text::truncate_scalars(mixed, 0), "");
    // The limit counts scalars: two of them, a and é, take three bytes here, so a cut at byte 2
    // would split the é.
    EXPECT_EQ(text::truncate_scalars(mixed, 2), "a\xC3\xA9");
    EXPECT_EQ(text::truncate_scalars(mixed, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\xB4");
    EXPECT_EQ(text::truncate_scalars(mixed, 5), mixed);
    EXPECT_EQ(text::truncate_scalars(mixed, 64), mixed);
}

TEST(TextCharacters, SplitsAtRunsOfWhiteSpace) {
    // The no-break space and the spaces around it form one run, so no empty piece appears between
    // the words, nor at the two ends.
    EXPECT_EQ(text::split_white_space("  KICKR \xC2\xA0 CORE\t1A2B "),
              (std::vector<std::string>{"KICKR", "CORE", "1A2B"}));
    EXPECT_TRUE(text::split_white_space(" \xE3\x80\x80 ").empty());
}

}  // namespace

namespace {

TEST(PlainDecimal, ShortestFormWithoutExponent) {
    // Large and small values are written out in full, so 1e21 gets its 21 zeros, and 0.1 shows no
    // digits of its inexact binary value.
    const struct {
        double in;
        const char* out;
    } cases[] = {{5000, "5000"}, {12.5, "12.5"}, {0.1, "0.1"}, {-3, "-3"}, {1e21, "1000000000000000000000"},
                 {1.5e-7, "0.00000015"}, {0.0, "0"}};
    for (const auto& c : cases) EXPECT_EQ(text::plain_decimal(c.in), c.out) << c.in;
}

}  // namespace
