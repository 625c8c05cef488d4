#pragma once
// Which discovered peripherals the device list shows, and the text form of packets in log lines.
#include <QByteArray>
#include <QString>

#include "Bluetooth/BleTypes.hpp"

namespace DeviceFilter {

// The device list's all-devices setting (Bool, absent = false).
inline const QString showAllKey = QStringLiteral("showAllDevices");

// The peripheral's own name wins over the advertised local name; the main and overflow service lists of the
// advertisement count alike.
bool accepts(const BlePeripheral& peripheral, const BleAdvertisement& advertisement, bool showAll);

}  // namespace DeviceFilter

// Each byte as two upper-case hexadecimal digits, separated by one space: "01 AB".
QString hex(const QByteArray& bytes);
