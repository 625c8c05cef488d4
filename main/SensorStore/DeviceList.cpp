/*
 * Labels each peripheral with its link and sorts the list by link and name; also gives sets of
 * texts a repeatable order.
 */
#include "SensorStore/DeviceList.hpp"

#include <algorithm>

namespace {

int rank(DeviceLink link) {
    switch (link) {
    case DeviceLink::Mine: return 0;
    case DeviceLink::HeldByOther: return 1;
    case DeviceLink::Available: return 2;
    }
    return 2;
}

}  // namespace

std::vector<ListedDevice> listDevices(const QList<BlePeripheral>& peripherals, const QSet<DeviceId>& connected,
                                      const QSet<DeviceId>& systemConnected) {
    struct Entry {
        ListedDevice device;
        QList<uint> key;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(peripherals.size()));
    for (const BlePeripheral& p : peripherals) {
        // Ours is tested first, so a device in both sets counts as Mine.
        const DeviceLink link = connected.contains(p.id)         ? DeviceLink::Mine
                                : systemConnected.contains(p.id) ? DeviceLink::HeldByOther
                                                                 : DeviceLink::Available;
        // Normalizing makes composed and decomposed accents compare equal, and UCS-4 compares by
        // code point. A nameless device has an empty key and comes first in its group.
        entries.push_back({{p, link}, p.name.value_or(QString()).normalized(QString::NormalizationForm_C).toUcs4()});
    }
    // Stable, so devices with the same link and name keep their incoming order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int ra = rank(a.device.link);
        const int rb = rank(b.device.link);
        if (ra != rb) return ra < rb;
        return std::lexicographical_compare(a.key.begin(), a.key.end(), b.key.begin(), b.key.end());
    });
    std::vector<ListedDevice> out;
    out.reserve(entries.size());
    for (Entry& e : entries) out.push_back(std::move(e.device));
    return out;
}

QStringList sortedByBytes(const QSet<QString>& texts) {
    QStringList list(texts.begin(), texts.end());
    // Byte order, not alphabetical: "B" (0x42) comes before "a" (0x61).
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return list;
}
