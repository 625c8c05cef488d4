/*
 * Stateless conversions between QtBluetooth values and the program's own ones. Each result depends
 * only on the arguments, so the functions need no call order. The address and id functions undo
 * each other, so an id can be turned back into an address without a lookup table. For a finished
 * link, `linkEnd` sorts the outcome, and its `AttemptFailed` is the case `afterFailedAttempt` then
 * decides.
 */
#include "Bluetooth/QtBleMapping.hpp"

namespace qtble {

namespace {
// The middle of an id made from an address; the id's first group repeats the address's last 8 digits, so that
// the 8 characters a log line shows tell devices apart.
constexpr QLatin1StringView kAddressIdMiddle("-0000-0000-0000-");
}

BleUuid toBleUuid(const QBluetoothUuid& uuid) {
    return BleUuid::fromText(uuid.toString(QUuid::WithoutBraces));
}

QBluetoothUuid toQtUuid(const BleUuid& uuid) {
    // `QUuid::fromString` gives a null UUID for text it cannot parse, so the full form is passed
    // rather than a shortened one.
    return QBluetoothUuid(QUuid::fromString(uuid.fullText()));
}

std::uint8_t propertyBits(QLowEnergyCharacteristic::PropertyTypes properties) {
    struct Bit {
        QLowEnergyCharacteristic::PropertyType qt;
        std::uint8_t bit;
    };
    // A flag without a row here is dropped from the result. Read and Notify together give 0x02 |
    // 0x10 = 0x12.
    static constexpr Bit kBits[] = {
        {QLowEnergyCharacteristic::Broadcasting, BleProperty::Broadcast},
        {QLowEnergyCharacteristic::Read, BleProperty::Read},
        {QLowEnergyCharacteristic::WriteNoResponse, BleProperty::WriteWithoutResponse},
        {QLowEnergyCharacteristic::Write, BleProperty::Write},
        {QLowEnergyCharacteristic::Notify, BleProperty::Notify},
        {QLowEnergyCharacteristic::Indicate, BleProperty::Indicate},
        {QLowEnergyCharacteristic::WriteSigned, 0x40},
        {QLowEnergyCharacteristic::ExtendedProperty, 0x80},
    };
    std::uint8_t bits = 0;
    for (const Bit& b : kBits) {
        if (properties.testFlag(b.qt)) bits |= b.bit;
    }
    return bits;
}

std::optional<DeviceId> deviceIdForAddress(const QBluetoothAddress& address) {
    if (address.isNull()) return std::nullopt;
    // Zero padding to 12 digits keeps the id's length fixed: the value 0x1A2B becomes
    // "000000001A2B", and the id "00001A2B-0000-0000-0000-000000001A2B".
    const QString digits = QStringLiteral("%1").arg(address.toUInt64(), 12, 16, QLatin1Char('0')).toUpper();
    return digits.right(8) + kAddressIdMiddle + digits;
}

std::optional<QBluetoothAddress> addressForDeviceId(QStringView id) {
    const std::optional<DeviceId> canonical = canonicalDeviceId(id);
    // The middle starts after the 8 digits of the first group and is 16 characters long, which
    // leaves the last 12 for the address.
    if (!canonical || QStringView(*canonical).mid(8, kAddressIdMiddle.size()) != kAddressIdMiddle) return std::nullopt;
    const QStringView digits = QStringView(*canonical).right(12);
    // An id whose first group does not repeat the address digits was not made by
    // `deviceIdForAddress`, even if its middle matches.
    if (QStringView(*canonical).left(8) != digits.right(8)) return std::nullopt;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    // Zero is the null address, which `deviceIdForAddress` refuses too, so both directions accept
    // the same set.
    if (!ok || value == 0) return std::nullopt;
    return QBluetoothAddress(value);
}

std::optional<QString> peripheralName(const QString& reported, const QBluetoothAddress& address) {
    if (reported.isEmpty()) return std::nullopt;
    // `toString` separates the bytes with colons, while the made-up alias uses dashes.
    QString madeUp = address.toString();
    madeUp.replace(u':', u'-');
    if (reported.compare(madeUp, Qt::CaseInsensitive) == 0) return std::nullopt;
    return reported;
}

AdapterState adapterState(const AdapterFacts& facts) {
    switch (facts.bluez) {
        case AdapterFacts::Bluez::Pending: return AdapterState::Unknown;
        case AdapterFacts::Bluez::Absent: return AdapterState::Unsupported;
        case AdapterFacts::Bluez::AccessDenied: return AdapterState::Unauthorized;
        case AdapterFacts::Bluez::Running: break;
    }
    // The adapter facts count only once BlueZ is running; in the other states they are ignored, so
    // a default `AdapterFacts` gives `Unknown`.
    if (!facts.adapterPresent) return AdapterState::Unsupported;
    return facts.powered ? AdapterState::PoweredOn : AdapterState::PoweredOff;
}

LinkEnd linkEnd(bool wasUp, bool askedFor) {
    if (wasUp) return askedFor ? LinkEnd::AskedFor : LinkEnd::Dropped;
    return askedFor ? LinkEnd::Withdrawn : LinkEnd::AttemptFailed;
}

AfterFailure afterFailedAttempt(QLowEnergyController::Error error, bool attemptFollowedSighting) {
    switch (error) {
        // BlueZ does not know the device (not seen lately), or its connection attempt timed out.
        case QLowEnergyController::UnknownRemoteDeviceError:
        case QLowEnergyController::UnknownError:
        case QLowEnergyController::RemoteHostClosedError:
            // Waiting is allowed only for an attempt that no sighting preceded; otherwise a device
            // that advertises but cannot be reached would be retried at each sighting without the
            // request ever ending.
            return attemptFollowedSighting ? AfterFailure::Fail : AfterFailure::WaitForDevice;
        default:
            return AfterFailure::Fail;
    }
}

QString droppedLinkDescription() {
    return QStringLiteral("The connection to the device was lost.");
}

QString connectFailureDescription(QLowEnergyController::Error error, const QString& qtText) {
    // Qt's own text wins; the fixed sentences are used only when it is empty.
    if (!qtText.isEmpty()) return qtText;
    switch (error) {
        case QLowEnergyController::UnknownRemoteDeviceError:
            return QStringLiteral("The device could not be found.");
        case QLowEnergyController::InvalidBluetoothAdapterError:
            return QStringLiteral("The Bluetooth adapter is not available.");
        case QLowEnergyController::AuthorizationError:
            return QStringLiteral("The device refused the connection.");
        default:
            return QStringLiteral("The connection could not be established.");
    }
}

}  // namespace qtble
