/*
 * Brings Bluetooth identifiers into one canonical text form, so that equal ones match as plain
 * strings. Short codes are kept as four digits and expanded only on request.
 */
#include "Bluetooth/BleTypes.hpp"

#include <QUuid>

namespace {

constexpr QLatin1StringView kBaseSuffix("-0000-1000-8000-00805F9B34FB");

bool isHex(QStringView text) {
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

}  // namespace

std::optional<DeviceId> canonicalDeviceId(QStringView text) {
    const QUuid uuid = QUuid::fromString(text.trimmed());
    // QUuid turns text it cannot parse into the null UUID.
    if (uuid.isNull()) return std::nullopt;
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

BleUuid BleUuid::fromText(QStringView text) {
    QString upper = text.trimmed().toString().toUpper();
    // Braces go first: a 38-character text becomes the 36 characters the next test expects. Text
    // of any other shape is kept in upper case, not rejected.
    if (upper.size() == 38 && upper.startsWith(u'{') && upper.endsWith(u'}')) upper = upper.mid(1, 36);
    if (upper.size() == 36 && upper.startsWith(QLatin1StringView("0000")) && upper.endsWith(kBaseSuffix) &&
        isHex(QStringView(upper).mid(4, 4))) {
        return BleUuid(upper.mid(4, 4));
    }
    return BleUuid(std::move(upper));
}

BleUuid BleUuid::fromShort(std::uint16_t code) {
    // Padded to four digits: 0x2A becomes "002A", which shortCode() reads back as 0x2A.
    return BleUuid(QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper());
}

std::optional<std::uint16_t> BleUuid::shortCode() const {
    if (text_.size() != 4 || !isHex(text_)) return std::nullopt;
    return static_cast<std::uint16_t>(text_.toUInt(nullptr, 16));
}

QString BleUuid::fullText() const {
    if (shortCode()) return QStringLiteral("0000") + text_ + kBaseSuffix;
    return text_;
}
