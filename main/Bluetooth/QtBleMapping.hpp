#pragma once
// How the QtBluetooth backend translates between QtBluetooth / BlueZ and the values of the `BleCentral` seam:
// identifiers, characteristic properties, adapter states, names, and how a link ended.
#include <QBluetoothAddress>
#include <QBluetoothUuid>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <cstdint>
#include <optional>

#include "Bluetooth/BleTypes.hpp"

namespace qtble {

// The session log target of the QtBluetooth backend.
inline constexpr const char* logTarget = "ble";

BleUuid toBleUuid(const QBluetoothUuid& uuid);
QBluetoothUuid toQtUuid(const BleUuid& uuid);

// The characteristic property bits as the Bluetooth core specification numbers them (read 0x02, write without
// response 0x04, write 0x08, notify 0x10, indicate 0x20, ...).
std::uint8_t propertyBits(QLowEnergyCharacteristic::PropertyTypes properties);

// A Bluetooth address as a device id and back: "CCDDEEFF-0000-0000-0000-AABBCCDDEEFF" for AA:BB:CC:DD:EE:FF (the
// address's last 8 digits, then the whole address). Absent for a null address, or for an id not of this form.
std::optional<DeviceId> deviceIdForAddress(const QBluetoothAddress& address);
std::optional<QBluetoothAddress> addressForDeviceId(QStringView id);

// The name QtBluetooth reports for a BlueZ device is its alias, which BlueZ makes up from the address
// ("AA-BB-CC-DD-EE-FF") when the device has no name: that, or an empty text, is no name.
std::optional<QString> peripheralName(const QString& reported, const QBluetoothAddress& address);

// What BlueZ tells about the local adapter, and the central state it amounts to.
struct AdapterFacts {
    enum class Bluez { Pending, Running, Absent, AccessDenied };
    Bluez bluez = Bluez::Pending;
    bool adapterPresent = false;
    bool powered = false;
};
AdapterState adapterState(const AdapterFacts& facts);

// How a link (or an attempt at one) ended, from whether the link had come up and whether this program asked
// for the end.
enum class LinkEnd {
    AskedFor,        // a link that was up was released on request: disconnected without an error
    Dropped,         // the device or the radio ended a link that was up: disconnected with an error
    Withdrawn,       // a pending request was cancelled: nothing is reported
    AttemptFailed,   // a connection attempt did not succeed: see `afterFailedAttempt`
};
LinkEnd linkEnd(bool wasUp, bool askedFor);

// A connection request has no time-out, so an attempt that failed because the device was out of reach waits
// for the device to advertise again. An attempt made right after the device was seen that still fails, and
// every failure while the link was being set up, ends the request as a failed connect.
enum class AfterFailure { WaitForDevice, Fail };
AfterFailure afterFailedAttempt(QLowEnergyController::Error error, bool attemptFollowedSighting);

// The text reported for a link the device or the radio ended.
QString droppedLinkDescription();
// The text reported for a failed connection attempt.
QString connectFailureDescription(QLowEnergyController::Error error, const QString& qtText);

}  // namespace qtble
