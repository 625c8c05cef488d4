/*
 * Writes the JSON equipment report of a finished workout. device_report_json first checks that the
 * log is complete and that some device had a role, then writes the workout and application
 * details, followed by one object per used device. Each device is paired with the user's verdict
 * by its id, and write_device adds it to the writer's open array. Device, context and note texts
 * written through clean are bounded in length.
 */
#include "equipment/device_report.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "equipment/device_names.hpp"
#include "json/writer.hpp"
#include "util/rounding.hpp"

namespace equipment {

namespace {

// There is no default case, so compilers that check switches over enums can point out a new mode.
// MockSwim leaves the switch and shares the final return with values outside the enumeration.
std::string_view workout_kind(recording::WorkoutMode mode) {
    switch (mode) {
        case recording::WorkoutMode::Running: return "run";
        case recording::WorkoutMode::Biking: return "ride";
        case recording::WorkoutMode::MockSwim: break;
    }
    return "swim";
}

// These strings are the role names in the report's JSON, so changing one changes the output
// format. Controls takes the final return.
std::string_view role_name(EquipmentRole role) {
    switch (role) {
        case EquipmentRole::Power: return "power";
        case EquipmentRole::Cadence: return "cadence";
        case EquipmentRole::Speed: return "speed";
        case EquipmentRole::Incline: return "incline";
        case EquipmentRole::Distance: return "distance";
        case EquipmentRole::HeartRate: return "heartRate";
        case EquipmentRole::Footpod: return "footpod";
        case EquipmentRole::Erg: return "erg";
        case EquipmentRole::Gearing: return "gearing";
        case EquipmentRole::Controls: break;
    }
    return "controls";
}

// Whole seconds from 0 up to the 32-bit limit.
std::uint32_t whole_seconds(double seconds) { return rounding::to_int<std::uint32_t>(std::max(seconds, 0.0)); }

// Appends one complete object to the array the caller has opened, and closes what it opens. A null
// verdict means that none was given for this device.
void write_device(json::Writer& writer, const Device& device, const EquipmentVerdict* verdict) {
    writer.begin_object()
        .member("name", device.name)
        .member("manufacturer", device.info_value(DeviceInfoField::Manufacturer))
        .member("model", device.info_value(DeviceInfoField::Model))
        .member("firmware", device.info_value(DeviceInfoField::Firmware))
        .member("hardware", device.info_value(DeviceInfoField::Hardware))
        .member("software", device.info_value(DeviceInfoField::Software));
    writer.key("services").begin_array();
    for (const std::string& service : device.services) writer.value(service);
    writer.end_array();
    writer.key("roles").begin_array();
    for (EquipmentRole role : device.roles) writer.value(role_name(role));
    writer.end_array();
    // Connection time goes through whole_seconds, so a negative value becomes 0, while the longest
    // gap is rounded to one decimal.
    writer.member("secondsConnected", whole_seconds(device.seconds_connected))
        .member("drops", device.drops)
        .member("longestGapSeconds", rounding::to_decimals(device.longest_gap_seconds, 1))
        .member("connectMs", device.connect_ms)
        .member("connectFailures", device.connect_failures);
    writer.key("controls");
    // The counts are written only if at least one control was sent. Otherwise the key gets a null
    // value, which keeps "nothing sent" distinct from "sent but none accepted".
    if (device.controls_sent > 0) {
        writer.begin_object()
            .member("sent", device.controls_sent)
            .member("accepted", device.controls_accepted)
            .member("refused", device.controls_refused)
            .member("firstResponseMs", device.first_response_ms)
            .end_object();
    } else {
        writer.value(nullptr);
    }
    // Without a verdict, worked is passed as nullopt and the note as an empty string.
    writer.member("worked", verdict ? verdict->worked : std::nullopt)
        .member("note", verdict ? clean(verdict->note, VERDICT_NOTE_LIMIT) : std::string())
        .end_object();
}

}  // namespace

std::optional<std::string> device_report_json(const Log& log, const std::vector<EquipmentVerdict>& verdicts,
                                              const EquipmentContext& context) {
    // All four values are dereferenced below, so a workout that has not ended, or lacks its id or
    // mode, gives no report.
    if (!log.workout_id || !log.workout_mode || !log.workout_started_at || !log.workout_ended_at) return std::nullopt;
    // A device counts as used once it has a role. If the log holds only devices without one, there
    // is no report rather than one with an empty device list.
    const bool any_used = std::any_of(log.devices.begin(), log.devices.end(),
                                      [](const auto& entry) { return !entry.second.roles.empty(); });
    if (!any_used) return std::nullopt;

    json::Writer writer;
    // The duration is end minus start in seconds: 1000 to 1090 gives 90, and an end before the
    // start gives 0.
    writer.begin_object()
        .member("workoutId", *log.workout_id)
        .member("workoutKind", workout_kind(*log.workout_mode))
        .member("workoutSeconds", whole_seconds(*log.workout_ended_at - *log.workout_started_at))
        .member("appVersion", clean(context.app_version, DEVICE_TEXT_LIMIT))
        .member("os", clean(context.os, DEVICE_TEXT_LIMIT));
    // The adapter key is left out both when no adapter is known and when its text is empty after
    // cleaning.
    if (context.bluetooth_adapter) {
        const std::string adapter = clean(*context.bluetooth_adapter, DEVICE_TEXT_LIMIT);
        if (!adapter.empty()) writer.member("bluetoothAdapter", adapter);
    }
    writer.key("devices").begin_array();
    for (const auto& entry : log.devices) {
        const Device& device = entry.second;
        if (device.roles.empty()) continue;
        // If several verdicts carry the same id, the first one in the vector is used.
        const auto verdict =
            std::find_if(verdicts.begin(), verdicts.end(), [&](const auto& v) { return v.id == entry.first; });
        // The pointer refers into the caller's vector, which is not changed during this call.
        write_device(writer, device, verdict == verdicts.end() ? nullptr : &*verdict);
    }
    writer.end_array().end_object();
    // The text is taken from the writer as an rvalue, so the writer must not be used after this.
    return std::move(writer).take();
}

}  // namespace equipment
