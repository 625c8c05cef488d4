#pragma once
// The release feed ("downloads/latest.json" of the product site): the newest published build. Its JSON object
// names the version text, the build number that alone decides which release is newer, the download address
// and, for the macOS builds, the oldest macOS they run on. Other keys are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace updates {

struct Release {
    std::string version;
    std::int64_t build = 0;
    std::string url;
    // "minimumMacOS": kept as received. It names a macOS version, so it says nothing about this system.
    std::optional<std::string> minimum_macos;
    bool operator==(const Release&) const = default;
};

struct FeedError {
    std::string description;  // for example "build is not a whole number"
};

// Reads one whole feed body. "version", "build" (an integer) and "url" (a text) are required; "minimumMacOS"
// may be missing or null, else a text. Anything else out of place fails the whole feed. Whether the address
// is one the application may open is the caller's decision.
Result<Release, FeedError> read_release(std::string_view body);

// A build number as the application carries it ("CFBundleVersion"): an optional "+" or "-" and decimal
// digits only, within the 64-bit signed range; anything else reads as 0.
std::int64_t build_number(std::string_view text);

}  // namespace updates
