#pragma once
// The device report of the last workout: what the log knows about each device the workout used, the
// athlete's verdict on each, and a short description of the application and computer.
#include <optional>
#include <string>
#include <vector>

#include "equipment/log_state.hpp"

namespace equipment {

// The athlete's word on one device.
struct EquipmentVerdict {
    std::string id;             // the EquipmentDevice id
    std::optional<bool> worked;  // absent when left blank
    std::string note;
};

// What the report says about the application and computer it came from.
struct EquipmentContext {
    std::string app_version;
    std::string os;
    std::optional<std::string> bluetooth_adapter;  // on platforms that name it
};

inline constexpr std::size_t VERDICT_NOTE_LIMIT = 200;

// The report's JSON text; absent until a workout has ended, and when it used no device.
std::optional<std::string> device_report_json(const Log& log, const std::vector<EquipmentVerdict>& verdicts,
                                              const EquipmentContext& context);

}  // namespace equipment
