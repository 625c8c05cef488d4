/*
 * Checks how the update feed's JSON becomes a release or a named fault, and how a build number is
 * read from plain text. The two report failure differently: the feed reader returns an error with
 * a description, while the number reader falls back to 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "updates/release_feed.hpp"

namespace {

struct FeedCase {
    const char* body;
    const char* fault;  // "" when the feed reads
};

// A null counts as missing for a required field such as url, but is accepted for the optional
// minimumMacOS. Unknown keys such as notes are ignored. A build too large for 64 bits is refused,
// not clamped.
TEST(ReleaseFeed, FeedsReadOrNameTheirFault) {
    const FeedCase cases[] = {
        {R"({"version":"1.4.0","build":42,"url":"https://pedalwick.app/d/1.4.0","minimumMacOS":"13.0","notes":[1]})", ""},
        {R"({"version":"1.4.0","build":42,"url":"https://pedalwick.app/d","minimumMacOS":null})", ""},
        {R"({"build":42,"url":"https://pedalwick.app/d"})", "version is missing"},
        {R"({"version":1.4,"build":42,"url":"https://pedalwick.app/d"})", "version is not a text"},
        {R"({"version":"1.4","build":"42","url":"https://pedalwick.app/d"})", "build is not a whole number"},
        {R"({"version":"1.4","build":42.5,"url":"https://pedalwick.app/d"})", "build is not a whole number"},
        {R"({"version":"1.4","build":99999999999999999999,"url":"https://pedalwick.app/d"})", "build is not a whole number"},
        {R"({"version":"1.4","build":42})", "url is missing"},
        {R"({"version":"1.4","build":42,"url":null})", "url is missing"},
        {R"({"version":"1.4","build":42,"url":"https://x","minimumMacOS":13})", "minimumMacOS is not a text"},
        {R"(["version"])", "the feed is not an object"},
    };
    for (const FeedCase& c : cases) {
        const auto release = updates::read_release(c.body);
        if (*c.fault == '\0') {
            EXPECT_TRUE(release.ok()) << c.body << ": " << release.error().description;
        } else {
            // Stops the test here if the feed was accepted, since the next line needs an error to
            // read.
            ASSERT_FALSE(release.ok()) << c.body;
            EXPECT_EQ(release.error().description, c.fault) << c.body;
        }
    }
    // Reads the first two cases by position, so they must stay at the head of the table.
    const auto full = updates::read_release(cases[0].body);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(*full, (updates::Release{"1.4.0", 42, "https://pedalwick.app/d/1.4.0", "13.0"}));
    EXPECT_FALSE(updates::read_release(cases[1].body)->minimum_macos.has_value());
}

TEST(ReleaseFeed, BrokenJsonSaysWhereItBroke) {
    // The text ends after a comma, inside the object. Just the byte position is looked for, so the
    // rest of the message may change.
    const auto release = updates::read_release(R"({"version":"1.4","build":42,)");
    ASSERT_FALSE(release.ok());
    EXPECT_NE(release.error().description.find("at byte"), std::string::npos) << release.error().description;
}

// The whole text must be one decimal number with an optional sign. Leading zeros do not mean
// octal, and a space, a dot or a trailing letter gives 0. So does a value one past the 64-bit
// range, which means a result of 0 can also stand for unreadable text.
TEST(ReleaseFeed, BuildNumbersAreWholeDecimalsOrZero) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const std::pair<const char*, std::int64_t> cases[] = {
        {"42", 42}, {"+42", 42}, {"-3", -3}, {"007", 7}, {"", 0}, {"+", 0}, {"1.2", 0}, {" 4", 0}, {"4 ", 0},
        {"0x10", 0}, {"9223372036854775807", max}, {"-9223372036854775808", min}, {"9223372036854775808", 0},
        {"12a", 0},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(updates::build_number(text), number) << text;
}

}  // namespace
