/*
 * Turns a stream of timed events into per-device totals for one workout at a time, with every
 * access to the shared state made under one mutex. Events leave timestamps in a device's entry,
 * and a later event turns them into a duration: connecting pairs with the first reading, connected
 * with disconnected or end_workout. start_workout clears the per-workout values, and readings and
 * controls count only from then until end_workout. Connection attempts, names and device texts are
 * recorded at any time and outlast the workout.
 */
#include "equipment/equipment_log.hpp"

#include <algorithm>
#include <cstdint>

#include "equipment/device_names.hpp"
#include "equipment/service_names.hpp"
#include "text/utf8.hpp"
#include "util/rounding.hpp"

namespace equipment {
namespace {

std::uint32_t elapsed_ms(double from, double to) {
    return rounding::to_int<std::uint32_t>(std::max(to - from, 0.0) * 1000.0);
}

}  // namespace

EquipmentDevice Device::view(const std::string& id) const {
    return EquipmentDevice{
        .id = id,
        .name = name,
        .manufacturer = info_value(DeviceInfoField::Manufacturer),
        .model = info_value(DeviceInfoField::Model),
        .firmware = info_value(DeviceInfoField::Firmware),
        .hardware = info_value(DeviceInfoField::Hardware),
        .software = info_value(DeviceInfoField::Software),
        .roles = std::vector<EquipmentRole>(roles.begin(), roles.end()),
    };
}

std::shared_ptr<EquipmentLog> EquipmentLog::create() { return std::shared_ptr<EquipmentLog>(new EquipmentLog()); }

void EquipmentLog::connecting(const std::string& id, const std::optional<std::string>& name, double now) {
    std::lock_guard lock(mutex_);
    Device& device = state_.devices[id];
    if (name) device.name = public_name(*name);
    device.connecting_at = now;
    // A new attempt is measured afresh: the value stays absent until the next reading, so it
    // covers the wait for data, not just for the link.
    device.connect_ms.reset();
}

void EquipmentLog::connected(const std::string& id, const std::optional<std::string>& name, double now) {
    std::lock_guard lock(mutex_);
    Device& device = state_.devices[id];
    if (name) device.name = public_name(*name);
    device.connected_since = now;  // an earlier open stretch is replaced, not counted
}

void EquipmentLog::connect_failed(const std::string& id) {
    std::lock_guard lock(mutex_);
    ++state_.devices[id].connect_failures;
}

void EquipmentLog::disconnected(const std::string& id, bool dropped, double now) {
    std::lock_guard lock(mutex_);
    // Looked up with find, since operator[] would add an entry for an unknown id.
    const auto found = state_.devices.find(id);
    if (found == state_.devices.end()) return;
    Device& device = found->second;
    if (state_.workout_started_at && device.connected_since) {
        // Only the overlap of the open stretch with the workout counts: connected at 50, workout
        // started at 100, disconnected at 160 adds 60 seconds.
        const double end = state_.workout_ended_at ? std::min(*state_.workout_ended_at, now) : now;
        const double from = std::max(*device.connected_since, *state_.workout_started_at);
        if (end > from) device.seconds_connected += end - from;
    }
    device.connected_since.reset();
    // The next reading after a reconnect then starts a new interval, so time without a link is not
    // taken for a reading gap.
    device.last_reading_at.reset();
    if (dropped && state_.workout_running(now)) ++device.drops;
}

void EquipmentLog::services(const std::string& id, const std::vector<std::string>& uuids) {
    std::lock_guard lock(mutex_);
    Device& device = state_.devices[id];
    for (const auto& uuid : uuids) {
        const auto name = service_name(uuid);
        if (!name) continue;
        // Compared by name, not UUID, because two known UUIDs share the name "Zwift controls".
        if (std::find(device.services.begin(), device.services.end(), *name) == device.services.end()) {
            device.services.emplace_back(*name);
        }
    }
}

void EquipmentLog::device_info(const std::string& id, DeviceInfoField field, std::string_view value) {
    std::string cleaned = clean(text::decode_utf8_lossy(value), DEVICE_TEXT_LIMIT);
    if (cleaned.empty()) return;  // a value stored earlier stays
    std::lock_guard lock(mutex_);
    state_.devices[id].info[std::size_t(field)] = std::move(cleaned);
}

void EquipmentLog::reading(const std::string& id, EquipmentRole role, double now) {
    std::lock_guard lock(mutex_);
    Device& device = state_.devices[id];
    // Set before the workout check, so a device connected ahead of the start gets its time too;
    // later readings leave it alone.
    if (!device.connect_ms && device.connecting_at) device.connect_ms = elapsed_ms(*device.connecting_at, now);
    if (!state_.workout_running(now)) return;
    device.roles.insert(role);
    // Readings at 10, 11 and 15 give a longest gap of 4. The roles share one timestamp, so a
    // reading for one role ends the gap for all.
    if (device.last_reading_at) {
        device.longest_gap_seconds = std::max(device.longest_gap_seconds, now - *device.last_reading_at);
    }
    device.last_reading_at = now;
}

void EquipmentLog::control_sent(const std::string& id, EquipmentRole role, double now) {
    std::lock_guard lock(mutex_);
    if (!state_.workout_running(now)) return;
    Device& device = state_.devices[id];
    device.roles.insert(role);
    ++device.controls_sent;
    if (!device.first_control_sent_at) device.first_control_sent_at = now;
}

void EquipmentLog::control_response(const std::string& id, bool accepted, double now) {
    std::lock_guard lock(mutex_);
    if (!state_.workout_running(now)) return;
    Device& device = state_.devices[id];
    if (!accepted) {
        ++device.controls_refused;
        return;
    }
    ++device.controls_accepted;
    // Runs from the workout's first write to its first accepted response: writes at 5 and 6 with
    // acceptance at 6.5 give 1500. A refusal in between is counted but does not end the wait.
    if (!device.first_response_ms && device.first_control_sent_at) {
        device.first_response_ms = elapsed_ms(*device.first_control_sent_at, now);
    }
}

void EquipmentLog::start_workout(const std::string& workout_id, recording::WorkoutMode mode, double now) {
    std::lock_guard lock(mutex_);
    state_.workout_id = workout_id;
    state_.workout_mode = mode;
    state_.workout_started_at = now;
    state_.workout_ended_at.reset();
    // The roles must be emptied here because workout_devices takes a non-empty set as the sign
    // that a device was used.
    for (auto& [id, device] : state_.devices) {
        device.roles.clear();
        device.last_reading_at.reset();
        device.first_control_sent_at.reset();
        device.first_response_ms.reset();
        device.seconds_connected = 0.0;
        device.longest_gap_seconds = 0.0;
        device.drops = 0;
        device.controls_sent = 0;
        device.controls_accepted = 0;
        device.controls_refused = 0;
        if (device.connected_since) device.connected_since = now;  // time connected before the start does not count
    }
}

void EquipmentLog::end_workout(double now) {
    std::lock_guard lock(mutex_);
    // A repeated end, or one without a start, changes nothing, so no stretch is added twice.
    if (!state_.workout_started_at || state_.workout_ended_at) return;
    for (auto& [id, device] : state_.devices) {
        if (!device.connected_since) continue;
        const double from = std::max(*device.connected_since, *state_.workout_started_at);
        if (now > from) device.seconds_connected += now - from;
        // The link may still be open; moving its start to the end of the workout keeps a later
        // disconnect from counting the same seconds again.
        device.connected_since = std::max(*device.connected_since, now);
    }
    state_.workout_ended_at = now;
}

std::optional<EquipmentDevice> EquipmentLog::device(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = state_.devices.find(id);
    if (found == state_.devices.end()) return std::nullopt;
    return found->second.view(found->first);
}

std::vector<EquipmentDevice> EquipmentLog::workout_devices() const {
    std::vector<EquipmentDevice> used;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, device] : state_.devices) {
            if (!device.roles.empty()) used.push_back(device.view(id));
        }
    }
    // The map yields ids in byte order, and the stable sort keeps that order among equal names. It
    // works on copies, so the lock is already released.
    std::stable_sort(used.begin(), used.end(),
                     [](const EquipmentDevice& a, const EquipmentDevice& b) { return a.name < b.name; });
    return used;
}

std::optional<std::string> EquipmentLog::report_json(const std::vector<EquipmentVerdict>& verdicts,
                                                    const EquipmentContext& context) const {
    std::lock_guard lock(mutex_);
    return device_report_json(state_, verdicts, context);
}

}  // namespace equipment
