#pragma once
// What a device did in a workout, and which Device Information values are kept about it.

namespace equipment {

// The order is also the order in which a device's roles are listed.
enum class EquipmentRole {
    Power,
    Cadence,
    Speed,     // treadmill belt speed
    Incline,
    Distance,  // the machine's own distance total
    HeartRate,
    Footpod,   // pace and distance from a running footpod
    Erg,       // the trainer held a target power
    Gearing,   // the trainer followed virtual gears in simulation mode
    Controls,  // handlebar controls
};

// Device Information characteristics: 2A29, 2A24, 2A26, 2A27, 2A28. The serial number is never read.
enum class DeviceInfoField { Manufacturer, Model, Firmware, Hardware, Software };

inline constexpr int DEVICE_INFO_FIELD_COUNT = 5;

}  // namespace equipment
