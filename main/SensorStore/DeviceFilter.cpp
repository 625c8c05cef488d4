/*
 * Turns what was discovered into standard strings for device_accepted, which makes the decision,
 * and formats bytes as hexadecimal.
 */
#include "SensorStore/DeviceFilter.hpp"

#include <string>
#include <vector>

#include "device/acceptance.hpp"

namespace DeviceFilter {

bool accepts(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, bool showAll) {
    std::vector<std::string> services;
    for (const QList<BleUuid>* list : {&advertisement.services, &advertisement.overflowServices}) {
        for (const BleUuid& uuid : *list) services.push_back(uuid.text().toStdString());
    }
    const std::optional<QString> name = peripheral.name ? peripheral.name : advertisement.localName;
    std::string nameText;
    if (name) nameText = name->toStdString();
    // The view points into nameText, which therefore has to live until the call returns. A missing
    // name is passed as absent, not as empty text.
    return device::device_accepted(name ? std::optional<std::string_view>(nameText) : std::nullopt, services, showAll);
}

}  // namespace DeviceFilter

QString hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }
