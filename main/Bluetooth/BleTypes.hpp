#pragma once
// The values that cross the Bluetooth central seam (`BleCentral`): identifiers, adapter states, advertisement
// data and GATT characteristics. Both backends (QtBluetooth and the simulated devices) speak these.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

// A peripheral's identifier: a 36-character upper-case UUID text, stable across launches. It is the id given
// to the core and the text stored in the settings.
using DeviceId = QString;

// The canonical 36-character upper-case form of a UUID text in any letter case (with or without braces);
// absent when the text is not a UUID.
std::optional<DeviceId> canonicalDeviceId(QStringView text);

// A GATT service or characteristic identifier in the form the rest of the application compares and logs: a
// Bluetooth SIG 16-bit identifier as its 4 upper-case hexadecimal digits ("180D"), any other as its
// 36-character upper-case text. The full form of a 16-bit identifier on the Bluetooth base UUID
// ("0000180d-0000-1000-8000-00805f9b34fb") becomes its 4 digits.
class BleUuid {
public:
    BleUuid() = default;
    static BleUuid fromText(QStringView text);
    static BleUuid fromShort(std::uint16_t code);

    const QString& text() const { return text_; }
    bool isNull() const { return text_.isEmpty(); }
    // The 16-bit code when this is a Bluetooth SIG short identifier.
    std::optional<std::uint16_t> shortCode() const;
    // The 36-character form, also for a short identifier (expanded onto the Bluetooth base UUID).
    QString fullText() const;

    friend bool operator==(const BleUuid&, const BleUuid&) = default;
    friend std::strong_ordering operator<=>(const BleUuid& a, const BleUuid& b) {
        const int c = QString::compare(a.text_, b.text_);
        return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }

private:
    explicit BleUuid(QString text) : text_(std::move(text)) {}
    QString text_;
};

inline size_t qHash(const BleUuid& uuid, size_t seed = 0) noexcept { return qHash(uuid.text(), seed); }

// The central's power state, numbered as the platform's central manager numbers it (the status line shows the
// number of any state but PoweredOn).
enum class AdapterState : int {
    Unknown = 0,
    Resetting = 1,
    Unsupported = 2,
    Unauthorized = 3,
    PoweredOff = 4,
    PoweredOn = 5,
};

// GATT characteristic property bits, as the Bluetooth core specification numbers them.
namespace BleProperty {
inline constexpr std::uint8_t Broadcast = 0x01;
inline constexpr std::uint8_t Read = 0x02;
inline constexpr std::uint8_t WriteWithoutResponse = 0x04;
inline constexpr std::uint8_t Write = 0x08;
inline constexpr std::uint8_t Notify = 0x10;
inline constexpr std::uint8_t Indicate = 0x20;
}  // namespace BleProperty

enum class BleWriteType { WithResponse, WithoutResponse };

// A failure reported by the radio; `description` is the platform's localized text, shown and logged as is
// (after cleaning, since it comes from outside).
struct BleError {
    QString description;
    // A link given up because its services were not found in time.
    bool servicesNotFound = false;
    friend bool operator==(const BleError&, const BleError&) = default;
};

// A peripheral as a callback reports it: its identifier and its current name (absent when it has none).
struct BlePeripheral {
    DeviceId id;
    std::optional<QString> name;
    friend bool operator==(const BlePeripheral&, const BlePeripheral&) = default;
};

// What a peripheral advertised. `services` and `overflowServices` are the two service lists of the
// advertisement (the overflow list holds services that did not fit in the main packet).
struct BleAdvertisement {
    std::optional<QString> localName;
    QList<BleUuid> services;
    QList<BleUuid> overflowServices;
    friend bool operator==(const BleAdvertisement&, const BleAdvertisement&) = default;
};

// One characteristic of a discovered service.
struct BleCharacteristic {
    BleUuid uuid;
    std::uint8_t properties = 0;
    bool has(std::uint8_t property) const { return (properties & property) != 0; }
    friend bool operator==(const BleCharacteristic&, const BleCharacteristic&) = default;
};

// Where a characteristic lives: the peripheral, its service and its own identifier.
struct GattRef {
    DeviceId device;
    BleUuid service;
    BleUuid characteristic;
    friend bool operator==(const GattRef&, const GattRef&) = default;
};

Q_DECLARE_METATYPE(BleUuid)
Q_DECLARE_METATYPE(BleError)
Q_DECLARE_METATYPE(BlePeripheral)
Q_DECLARE_METATYPE(BleAdvertisement)
Q_DECLARE_METATYPE(BleCharacteristic)
Q_DECLARE_METATYPE(GattRef)
