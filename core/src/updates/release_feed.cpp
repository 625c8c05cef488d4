/*
 * Turns the text of a release feed into a Release, and the application's own build text into a
 * number that can be compared with the feed's. The feed is parsed once, then its members are
 * checked one after another, and the first that is missing or of the wrong kind ends the reading
 * with a description of it. The build text has no error path and falls back to 0.
 */
#include "updates/release_feed.hpp"

#include <charconv>

#include "json/strict_reader.hpp"

namespace updates {

using strict_json::Kind;
using strict_json::Value;

Result<Release, FeedError> read_release(std::string_view body) {
    auto parsed = strict_json::read(body);
    if (!parsed.ok()) return Err{FeedError{parsed.error().description}};
    const Value& root = parsed.value();
    auto fail = [](std::string what) -> Result<Release, FeedError> { return Err{FeedError{std::move(what)}}; };
    if (root.kind != Kind::Object) return fail("the feed is not an object");

    Release release;
    const Value* version = root.find("version");
    if (version == nullptr || version->is_null()) return fail("version is missing");
    if (version->kind != Kind::String) return fail("version is not a text");
    release.version = version->string;

    const Value* build = root.find("build");
    if (build == nullptr || build->is_null()) return fail("build is missing");
    // int64 is an optional, so it must be known to hold a value before it is dereferenced below.
    if (build->kind != Kind::Integer || !build->int64) return fail("build is not a whole number");
    release.build = *build->int64;

    const Value* url = root.find("url");
    if (url == nullptr || url->is_null()) return fail("url is missing");
    if (url->kind != Kind::String) return fail("url is not a text");
    release.url = url->string;

    // Null counts as absent and leaves minimum_macos empty, while another kind fails the feed.
    if (const Value* minimum = root.find("minimumMacOS"); minimum != nullptr && !minimum->is_null()) {
        if (minimum->kind != Kind::String) return fail("minimumMacOS is not a text");
        release.minimum_macos = minimum->string;
    }
    return release;
}

std::int64_t build_number(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        // from_chars takes no "+", so the sign is removed here and only a minus is put back later.
        digits.remove_prefix(1);
    }
    if (digits.empty()) return 0;
    // A second sign is caught here too: "--5" leaves "-5", whose "-" is no digit.
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
    }
    // Parsed with its sign, so the most negative value fits.
    const std::string whole = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    // Digits beyond the 64-bit range end here as 0, not as a clipped value.
    if (error != std::errc() || end != whole.data() + whole.size()) return 0;
    return value;
}

}  // namespace updates
