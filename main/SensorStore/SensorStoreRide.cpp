// Zwift Ride handlebar controls: each unit's button messages become gear shifts, a steering direction and a
// count of autopilot presses.
#include "SensorStore/DeviceFilter.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "equipment/equipment_log.hpp"
#include "zwift/ride_controls.hpp"

void SensorStore::consumeRideControls(const QByteArray& bytes, const DeviceId& id) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::optional<zwift::RideControls> controls =
        zwift::decode_zwift_ride(std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())));
    // Battery, keep-alive and log messages carry no button state and count for nothing.
    if (!controls) return;
    equipment_->reading(id.toStdString(), equipment::EquipmentRole::Controls, now());
    const std::uint32_t previous = ridePressed_.value(id, 0);
    if (previous != controls->pressed) {
        if (zwift::zwift_ride_autopilot_pressed(previous, controls->pressed)) {
            ++rideAutopilotPresses_;
            emit rideAutopilotPressesChanged();
        }
        const bool bothControllers = rideControllers_.size() >= 2;
        if (const std::int8_t shift = zwift::zwift_ride_shift(previous, controls->pressed, bothControllers)) {
            shiftGear(shift);
        }
        ridePressed_.insert(id, controls->pressed);
        const QString bits = QString::number(controls->pressed, 16).toUpper().rightJustified(5, u'0');
        appInfo("ble", QStringLiteral("Zwift Ride buttons 0x%1 [%2]").arg(bits, hex(bytes)));
    }
    // The paddles move without any button change.
    setRideSteer(zwift::zwift_ride_steer(*controls));
}
