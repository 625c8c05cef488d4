#pragma once
// The device list: the found peripherals with their link, ours first, then those held by others, then the
// available ones, each group by name.
#include <QList>
#include <QSet>
#include <QStringList>
#include <vector>

#include "Bluetooth/BleTypes.hpp"
#include "SensorStore/DeviceLink.hpp"

// The texts sorted by their UTF-8 bytes: the same set always gives the same list.
QStringList sortedByBytes(const QSet<QString>& texts);

struct ListedDevice {
    BlePeripheral peripheral;
    DeviceLink link = DeviceLink::Available;
    bool operator==(const ListedDevice&) const = default;
};

// Stable: entries that compare equal keep the order of `peripherals` (discovery order). Names compare by their
// Unicode scalar values after canonical normalization (upper case before lower case, not locale-aware); an
// absent name counts as empty.
std::vector<ListedDevice> listDevices(const QList<BlePeripheral>& peripherals, const QSet<DeviceId>& connected,
                                      const QSet<DeviceId>& systemConnected);
