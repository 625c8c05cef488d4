/*
 * Decides whether a scanned peripheral is listed. Advertised services are tested first and are
 * enough on their own; otherwise the decision falls to the name. Both sides are trimmed and
 * brought to one letter case before they are compared with the constant tables.
 */
#include "device/acceptance.hpp"

#include <algorithm>
#include <array>

#include "text/ascii_case.hpp"
#include "text/characters.hpp"

namespace device {
namespace {

// Fitness Machine, Cycling Power, Cycling Speed and Cadence, Heart Rate, Running Speed and Cadence, Zwift Ride.
constexpr std::array<std::string_view, 6> SHORT_SERVICE_CODES{"1826", "1818", "1816", "180D", "1814", "FC82"};
// Kept in upper case, as service_accepted upper-cases the identifier before comparing.
constexpr std::string_view ZWIFT_RIDE_SERVICE = "00000001-19CA-4651-86E5-FA29DCDD09D1";
constexpr std::string_view BLUETOOTH_BASE_SUFFIX = "-0000-1000-8000-00805F9B34FB";
constexpr std::size_t FULL_LENGTH = 36;

constexpr std::array<std::string_view, 22> NAME_WORDS{
    "kickr", "wahoo", "tickr",  "tacx",    "elite",  "suito", "direto", "saris",    "jetblack", "zwift",  "coros",
    "polar", "hrm",   "stryd", "runpod", "assioma", "stages", "4iiii",  "quarq", "wattbike", "schwinn", "bowflex"};

bool known_short_code(std::string_view code) {
    return std::find(SHORT_SERVICE_CODES.begin(), SHORT_SERVICE_CODES.end(), code) != SHORT_SERVICE_CODES.end();
}

bool service_accepted(const std::string& identifier) {
    const std::string id = text::ascii_upper(text::trim_white_space(identifier));
    const std::string_view view(id);
    if (view.size() == FULL_LENGTH) {
        // A full identifier built on the Bluetooth base reduces to its short code:
        // 0000180d-0000-1000-8000-00805f9b34fb gives 180D, the 4 characters at offset 4.
        if (view.starts_with("0000") && view.ends_with(BLUETOOTH_BASE_SUFFIX)) {
            return known_short_code(view.substr(4, 4));
        }
        return view == ZWIFT_RIDE_SERVICE;
    }
    return view.size() == 4 && known_short_code(view);
}

}  // namespace

bool device_accepted(std::optional<std::string_view> name, std::span<const std::string> advertised_services,
                     bool show_all) {
    if (std::any_of(advertised_services.begin(), advertised_services.end(), service_accepted)) return true;
    // The words are ASCII, so ASCII lower-casing is enough to find them.
    const std::string trimmed = text::ascii_lower(text::trim_white_space(name.value_or(std::string_view{})));
    // A missing or blank name is refused even with show_all, so a nameless peripheral can be
    // listed only through its services.
    if (trimmed.empty()) return false;
    if (show_all) return true;
    // A word may stand anywhere in the name, even inside a longer word, and the table entries must
    // be lower case to match.
    return std::any_of(NAME_WORDS.begin(), NAME_WORDS.end(),
                       [&](std::string_view word) { return trimmed.find(word) != std::string::npos; });
}

}  // namespace device
