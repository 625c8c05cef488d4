#pragma once
// Zwift Ride handlebar controls: each unit's button messages become gear shifts, a steering direction and a
// count of autopilot presses. Main thread only.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <cstdint>
#include <functional>
#include <memory>

#include "Bluetooth/BleTypes.hpp"
#include "Support/Clock.hpp"

namespace equipment {
class EquipmentLog;
}

class RideControls final : public QObject {
    Q_OBJECT
public:
    using Shift = std::function<void(int delta)>;
    RideControls(const Clock& clock, std::shared_ptr<equipment::EquipmentLog> equipment, Shift shift,
                 QObject* parent = nullptr);

    int steer() const { return steer_; }
    int autopilotPresses() const { return autopilotPresses_; }

    // The device offers the controls' message characteristic.
    void addController(const DeviceId& id) { controllers_.insert(id); }
    // A message from a unit.
    void consume(const QByteArray& bytes, const DeviceId& id);
    // The unit's link ended: the steering is centred and the unit forgotten.
    void forget(const DeviceId& id);

signals:
    void steerChanged();
    void autopilotPressesChanged();

private:
    void setSteer(int steer);

    const Clock& clock_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    Shift shift_;
    QSet<DeviceId> controllers_;
    QHash<DeviceId, std::uint32_t> pressed_;  // per unit, the buttons of its last change
    int steer_ = 0;
    int autopilotPresses_ = 0;
};
