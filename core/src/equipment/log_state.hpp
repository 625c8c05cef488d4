#pragma once
// The equipment log's state: every device seen since the application started, and the current or last
// workout. Held behind the log's mutex; readers outside the log see it only through EquipmentLog::with_state.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "equipment/equipment_device.hpp"
#include "equipment/equipment_role.hpp"
#include "recording/workout_mode.hpp"

namespace equipment {

struct Device {
    // Kept across workouts.
    std::string name;  // public name of the last advertised name given
    std::array<std::optional<std::string>, DEVICE_INFO_FIELD_COUNT> info;  // indexed by DeviceInfoField
    std::vector<std::string> services;  // known service names, first-seen order, no duplicates
    std::optional<double> connecting_at;
    std::optional<std::uint32_t> connect_ms;
    std::uint32_t connect_failures = 0;
    std::optional<double> connected_since;  // start of the connected stretch not yet counted

    // Per workout.
    std::set<EquipmentRole> roles;
    std::optional<double> last_reading_at;
    double longest_gap_seconds = 0.0;
    double seconds_connected = 0.0;
    std::uint32_t drops = 0;
    std::uint32_t controls_sent = 0;
    std::uint32_t controls_accepted = 0;
    std::uint32_t controls_refused = 0;
    std::optional<double> first_control_sent_at;
    std::optional<std::uint32_t> first_response_ms;

    const std::optional<std::string>& info_value(DeviceInfoField field) const { return info[std::size_t(field)]; }

    EquipmentDevice view(const std::string& id) const;
};

struct Log {
    std::map<std::string, Device> devices;  // by the ids' bytes; entries are never removed
    std::optional<std::string> workout_id;
    std::optional<recording::WorkoutMode> workout_mode;
    std::optional<double> workout_started_at;
    std::optional<double> workout_ended_at;

    bool workout_running(double now) const {
        return workout_started_at && now >= *workout_started_at && !workout_ended_at;
    }
};

}  // namespace equipment
