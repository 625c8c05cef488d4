/*
 * Finds a service's name by bringing the UUID to one spelling and comparing it exactly with a
 * small table. The table's keys must therefore be in upper case, and in the short form for
 * services on the Bluetooth base.
 */
#include "equipment/service_names.hpp"

#include <array>
#include <string>
#include <utility>

#include "text/characters.hpp"

namespace equipment {
namespace {

constexpr std::string_view BASE_PREFIX = "0000";
constexpr std::string_view BASE_SUFFIX = "-0000-1000-8000-00805F9B34FB";

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> KNOWN_SERVICES{{
    {"1826", "FTMS"},
    {"1818", "Cycling Power"},
    {"1816", "Cycling Speed and Cadence"},
    {"180D", "Heart Rate"},
    {"1814", "Running Speed and Cadence"},
    {"180A", "Device Information"},
    {"FC82", "Zwift controls"},
    {"00000001-19CA-4651-86E5-FA29DCDD09D1", "Zwift controls"},
}};

std::string service_key(std::string_view uuid) {
    std::string key = text::trim_white_space(uuid);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    const std::string_view view = key;
    // The text 0000180d-0000-1000-8000-00805f9b34fb is in upper case by now and leaves 180D. A
    // UUID with another suffix, such as the table's last key, stays whole.
    if (view.size() >= BASE_PREFIX.size() + BASE_SUFFIX.size() && view.starts_with(BASE_PREFIX) &&
        view.ends_with(BASE_SUFFIX)) {
        return std::string(view.substr(BASE_PREFIX.size(), view.size() - BASE_PREFIX.size() - BASE_SUFFIX.size()));
    }
    return key;
}

}  // namespace

std::optional<std::string_view> service_name(std::string_view uuid) {
    const std::string key = service_key(uuid);
    for (const auto& [known, name] : KNOWN_SERVICES) {
        if (key == known) return name;
    }
    return std::nullopt;
}

}  // namespace equipment
