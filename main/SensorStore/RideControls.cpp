/*
 * Turns decoded button messages into events by comparing each with the same unit's previous
 * buttons: a new autopilot press is counted, a shift goes to the callback given at construction,
 * and the steering follows each decoded message. Buttons are kept per unit, while the steering and
 * the press count are shared by the units.
 */
#include "SensorStore/RideControls.hpp"

#include "SensorStore/DeviceFilter.hpp"
#include "Support/AppLog.hpp"
#include "equipment/equipment_log.hpp"
#include "zwift/ride_controls.hpp"

RideControls::RideControls(const Clock& clock, std::shared_ptr<equipment::EquipmentLog> equipment, Shift shift,
                           QObject* parent)
    : QObject(parent), clock_(clock), equipment_(std::move(equipment)), shift_(std::move(shift)) {}

void RideControls::consume(const QByteArray& bytes, const DeviceId& id) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::optional<zwift::RideControls> controls =
        zwift::decode_zwift_ride(std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes.size())));
    // Battery, keep-alive and log messages carry no button state and count for nothing.
    if (!controls) return;
    equipment_->reading(id.toStdString(), equipment::EquipmentRole::Controls, clock_.monotonicSeconds());
    // A unit with no stored buttons counts as having none pressed.
    const std::uint32_t previous = pressed_.value(id, 0);
    // A repeat of the same buttons skips this block, so a held button neither shifts again nor
    // fills the log.
    if (previous != controls->pressed) {
        if (zwift::zwift_ride_autopilot_pressed(previous, controls->pressed)) {
            ++autopilotPresses_;
            emit autopilotPressesChanged();
        }
        const bool bothControllers = controllers_.size() >= 2;
        if (const std::int8_t shift = zwift::zwift_ride_shift(previous, controls->pressed, bothControllers)) {
            shift_(shift);
        }
        pressed_.insert(id, controls->pressed);
        // Padded to at least five hex digits: 0x1A2 is logged as 0x001A2.
        const QString bits = QString::number(controls->pressed, 16).toUpper().rightJustified(5, u'0');
        appInfo("ble", QStringLiteral("Zwift Ride buttons 0x%1 [%2]").arg(bits, hex(bytes)));
    }
    // The paddles move without any button change.
    setSteer(zwift::zwift_ride_steer(*controls));
}

void RideControls::forget(const DeviceId& id) {
    setSteer(0);
    pressed_.remove(id);
    controllers_.remove(id);
}

void RideControls::setSteer(int steer) {
    if (steer == steer_) return;
    steer_ = steer;
    emit steerChanged();
}
