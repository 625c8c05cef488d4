#pragma once
// The devices the store knows: the peripherals found (with their latest names) in the device list's order,
// which of them are ours and which are held by others, the list model the views show, and what the equipment
// log learnt of each (its Device Information and the shared device report). Main thread only.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bluetooth/BleCentral.hpp"
#include "SensorStore/DeviceList.hpp"
#include "SensorStore/DeviceListModel.hpp"

class Settings;
namespace equipment {
class EquipmentLog;
struct EquipmentVerdict;
}

class DeviceDirectory final : public QObject {
    Q_OBJECT
public:
    static inline const QString shareEquipmentReportsKey = QStringLiteral("shareEquipmentReports");

    DeviceDirectory(const BleCentral& central, Settings& settings, std::shared_ptr<equipment::EquipmentLog> equipment,
                    QObject* parent = nullptr);
    ~DeviceDirectory() override;

    // The peripheral's latest name is kept (a peripheral without one keeps the name it had).
    BlePeripheral& learn(const BlePeripheral& peripheral);
    bool isKnown(const DeviceId& id) const { return known_.contains(id); }
    BlePeripheral known(const DeviceId& id) const { return known_.value(id); }
    // The name as the radio gave it, if any.
    std::optional<QString> rawName(const DeviceId& id) const;
    // The name as status and log texts show it (cleaned), or the fallback.
    QString nameOr(const DeviceId& id, const QString& fallback) const;
    std::optional<std::string> equipmentName(const DeviceId& id) const;

    // The device list's order: the peripherals held at system level at the last scan, then those kept from the list
    // before it (ours or awaited), then those added by discovery or by a link that came up.
    QList<BlePeripheral> peripherals() const;
    const QList<DeviceId>& listedOrder() const { return order_; }
    bool isListed(const DeviceId& id) const { return order_.contains(id); }
    void list(const DeviceId& id);
    void setOrder(QList<DeviceId> order);

    // Ours: connected, being connected, or waited for after a drop.
    const QSet<DeviceId>& connected() const { return connected_; }
    const QSet<DeviceId>& systemConnected() const { return systemConnected_; }
    void setConnected(const DeviceId& id, bool ours);
    // Ours, less the links that went down with Bluetooth: those show as not connected until they are up again.
    QSet<DeviceId> linked() const { return connected_ - linksDown_; }
    // Bluetooth is unavailable: every device of ours (or this one) is without its link until it comes up again.
    void markLinksDown();
    void markLinkDown(const DeviceId& id);
    void markLinkUp(const DeviceId& id);
    void setSystemConnected(QSet<DeviceId> ids);

    // The found devices with their link: ours, then those held by others, then the available ones.
    std::vector<ListedDevice> listedDevices() const;
    // Manufacturer · model · fw firmware, from the device's Device Information; absent when none was read.
    std::optional<QString> deviceDetail(const DeviceId& id) const;
    QStringList connectedDeviceNames() const;
    DeviceListModel* model() { return &model_; }
    // Brings the list model up to date.
    void refresh();

    bool shareEquipmentReports() const { return shareEquipmentReports_; }
    void setShareEquipmentReports(bool on);
    // The device report of the last workout, when the user shares equipment reports and the workout used a device.
    std::optional<std::string> equipmentReport(const std::vector<equipment::EquipmentVerdict>& verdicts) const;

signals:
    void peripheralsChanged();
    void connectedChanged();
    void linkedChanged();
    void systemConnectedChanged();
    void devicesChanged();
    void shareEquipmentReportsChanged();

private:
    const BleCentral& central_;
    Settings& settings_;
    std::shared_ptr<equipment::EquipmentLog> equipment_;
    QHash<DeviceId, BlePeripheral> known_;
    QList<DeviceId> order_;
    QSet<DeviceId> connected_;
    QSet<DeviceId> linksDown_;  // always within connected_
    QSet<DeviceId> systemConnected_;
    DeviceListModel model_;
    bool shareEquipmentReports_;
};
