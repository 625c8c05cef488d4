// Radio-supplied texts into the equipment log: advertised names, Device Information values and service UUID
// lists. The input is split at 0x00 bytes into a name, a value and UUID texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/device_names.hpp"
#include "equipment/equipment_log.hpp"
#include "text/utf8.hpp"

namespace {

// Drives device texts through the cleaning functions and a fresh equipment log, aborting when a
// rule is broken. The input is split into parts that become the name, the model and the service
// UUIDs of one device. What comes back must be valid UTF-8 and within its limits.
void require(bool condition) {
    if (!condition) std::abort();
}

// Lossy decoding replaces malformed sequences, so text that comes back unchanged was valid
// already.
bool well_formed(std::string_view s) { return text::decode_utf8_lossy(s) == s; }

std::vector<std::string> split_at_nul(std::string_view bytes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = bytes.find('\0', start);
        // Empty parts are kept: "a\0" gives "a" and "", and empty input gives one empty string, so
        // parts[0] always exists.
        parts.emplace_back(bytes.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> parts = split_at_nul(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string& name = parts[0];
    const std::string& value = parts.size() > 1 ? parts[1] : name;
    // The min keeps the start iterator within the vector when there are fewer than two parts; the
    // list is then empty.
    const std::vector<std::string> uuids(parts.begin() + std::min<std::size_t>(parts.size(), 2), parts.end());

    const std::string cleaned = equipment::clean(name, equipment::DEVICE_TEXT_LIMIT);
    require(well_formed(cleaned));
    // The limit counts Unicode scalars, not bytes.
    require(text::decode_utf8_scalars(cleaned).size() <= equipment::DEVICE_TEXT_LIMIT);
    require(well_formed(equipment::public_name(name)));

    auto log = equipment::EquipmentLog::create();
    log->connecting("id", name, 1.0);
    log->device_info("id", equipment::DeviceInfoField::Model, value);
    log->services("id", uuids);
    const auto device = log->device("id");
    require(device.has_value() && well_formed(device->name));
    if (device->model) require(!device->model->empty() && well_formed(*device->model));
    const std::size_t services = log->with_state([](const equipment::Log& s) { return s.devices.at("id").services.size(); });
    require(services <= 7);
    return 0;
}
