#pragma once
// Every device seen since the application started and what the current (or last) workout did with each.
// Every event carries `now`: seconds on the one clock the caller uses for all calls.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "equipment/device_report.hpp"
#include "equipment/equipment_device.hpp"
#include "equipment/equipment_role.hpp"
#include "equipment/log_state.hpp"
#include "recording/workout_mode.hpp"

namespace equipment {

class EquipmentLog {
public:
    static std::shared_ptr<EquipmentLog> create();

    EquipmentLog(const EquipmentLog&) = delete;
    EquipmentLog& operator=(const EquipmentLog&) = delete;

    void connecting(const std::string& id, const std::optional<std::string>& name, double now);
    void connected(const std::string& id, const std::optional<std::string>& name, double now);
    void connect_failed(const std::string& id);
    // `dropped`: the device or the radio ended the link, not the athlete or the application.
    void disconnected(const std::string& id, bool dropped, double now);
    void services(const std::string& id, const std::vector<std::string>& uuids);
    // `value`: the bytes as the device sent them (meant as UTF-8).
    void device_info(const std::string& id, DeviceInfoField field, std::string_view value);
    void reading(const std::string& id, EquipmentRole role, double now);
    // A control-point write the workout made: `Erg` for a target power, `Gearing` for a simulation grade.
    void control_sent(const std::string& id, EquipmentRole role, double now);
    void control_response(const std::string& id, bool accepted, double now);
    void start_workout(const std::string& workout_id, recording::WorkoutMode mode, double now);
    void end_workout(double now);

    std::optional<EquipmentDevice> device(const std::string& id) const;
    // The devices the current or last workout used, by name (byte order, equal names in id order).
    std::vector<EquipmentDevice> workout_devices() const;
    // The device report of the last workout (see device_report.hpp); absent when there is nothing to report.
    std::optional<std::string> report_json(const std::vector<EquipmentVerdict>& verdicts,
                                           const EquipmentContext& context) const;

    // Runs `read` on the state under the log's lock.
    template <typename Reader>
    auto with_state(Reader&& read) const {
        std::lock_guard lock(mutex_);
        return read(static_cast<const Log&>(state_));
    }

private:
    EquipmentLog() = default;

    mutable std::mutex mutex_;
    Log state_;
};

}  // namespace equipment
