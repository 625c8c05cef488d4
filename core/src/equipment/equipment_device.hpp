#pragma once
// A device as the Devices list and the push popover show it.
#include <optional>
#include <string>
#include <vector>

#include "equipment/equipment_role.hpp"

namespace equipment {

struct EquipmentDevice {
    std::string id;    // the application's own identifier of the peripheral; never sent anywhere
    std::string name;  // public name; empty when never advertised
    std::optional<std::string> manufacturer;
    std::optional<std::string> model;
    std::optional<std::string> firmware;
    std::optional<std::string> hardware;
    std::optional<std::string> software;
    std::vector<EquipmentRole> roles;  // roles used in the current or last workout, in enumeration order

    bool operator==(const EquipmentDevice&) const = default;
};

}  // namespace equipment
