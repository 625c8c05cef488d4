/*
 * Gives simulated peripherals their common base: a GATT table that can be searched and changed,
 * helpers that fill it, and default reactions. Derived devices call the add helpers while they are
 * built and override the virtual methods they need. The defaults take every write, answer nothing
 * and send empty samples.
 */
#include "Simulation/SimDevice.hpp"

SimDevice::SimDevice(DeviceId id, std::optional<QString> name) : id_(std::move(id)), name_(std::move(name)) {}

// The first match wins. The pointer leads into `services`, so it must not be kept across a change
// to that list.
const SimService* SimDevice::service(const BleUuid& uuid) const {
    for (const SimService& s : services) {
        if (s.uuid == uuid) return &s;
    }
    return nullptr;
}

const SimCharacteristic* SimDevice::characteristic(const BleUuid& serviceUuid, const BleUuid& uuid) const {
    const SimService* s = service(serviceUuid);
    if (!s) return nullptr;
    for (const SimCharacteristic& c : s->characteristics) {
        if (c.uuid == uuid) return &c;
    }
    return nullptr;
}

// Changes every match, not just the first, and does nothing when the service or characteristic is
// absent.
void SimDevice::setValue(const BleUuid& serviceUuid, const BleUuid& uuid, const QByteArray& value) {
    for (SimService& s : services) {
        if (s.uuid != serviceUuid) continue;
        for (SimCharacteristic& c : s.characteristics) {
            if (c.uuid == uuid) c.value = value;
        }
    }
}

// An empty list matches no device, so it does not act as "any service".
bool SimDevice::offersAnyService(const QList<BleUuid>& uuids) const {
    for (const SimService& s : services) {
        if (uuids.contains(s.uuid)) return true;
    }
    return false;
}

QByteArray SimDevice::sample(const BleUuid&, double) { return {}; }

QList<SimNotification> SimDevice::written(const BleUuid&, const BleUuid&, const QByteArray&, double) { return {}; }

bool SimDevice::acceptsWrite(const BleUuid&, const BleUuid&) const { return true; }

void SimDevice::delivered(const BleUuid&, const BleUuid&) {}

void SimDevice::linkChanged(bool, double) {}

void SimDevice::restartCounters() {}

void SimDevice::addService(BleUuid uuid, QList<SimCharacteristic> characteristics) {
    services.append(SimService{std::move(uuid), std::move(characteristics)});
}

void SimDevice::addDeviceInformation(const QString& manufacturer, const QString& model, const QString& firmware,
                                     const QString& hardware, const QString& software, const QString& serial) {
    QList<SimCharacteristic> chars;
    const auto add = [&](std::uint16_t code, const QString& text) {
        // An empty text leaves the characteristic out of the table altogether, instead of offering
        // one that reads as empty. That is what happens to hardware and software when a caller
        // relies on their defaults.
        if (!text.isEmpty()) chars.append({BleUuid::fromShort(code), BleProperty::Read, text.toUtf8()});
    };
    add(0x2A29, manufacturer);
    add(0x2A24, model);
    add(0x2A25, serial);
    add(0x2A27, hardware);
    add(0x2A26, firmware);
    add(0x2A28, software);
    addService(BleUuid::fromShort(0x180A), std::move(chars));
}

// The level is one raw byte, not text: 88 percent is stored as 0x58.
void SimDevice::addBattery(std::uint8_t percent) {
    addService(BleUuid::fromShort(0x180F),
               {{BleUuid::fromShort(0x2A19), BleProperty::Read | BleProperty::Notify,
                 QByteArray(1, static_cast<char>(percent))}});
}
