/*
 * Decides what is asked for on a link and which of the reported characteristics are put to use.
 * DeviceServices looks up each discovered service with characteristicsAskedFor(), then sorts what
 * comes back with deviceInfoField() and isUsed(). The fixed lists are built at their first call
 * and shared by reference.
 */
#include "SensorStore/GattIds.hpp"

namespace BLEUUID {

namespace {

BleUuid u(const char16_t* text) { return BleUuid::fromText(text); }

}  // namespace

std::optional<equipment::DeviceInfoField> deviceInfoField(const BleUuid& characteristic) {
    using equipment::DeviceInfoField;
    // A UUID without a short code becomes 0, which matches no case and so gives nullopt.
    switch (characteristic.shortCode().value_or(0)) {
    case 0x2A29: return DeviceInfoField::Manufacturer;
    case 0x2A24: return DeviceInfoField::Model;
    case 0x2A26: return DeviceInfoField::Firmware;
    case 0x2A27: return DeviceInfoField::Hardware;
    case 0x2A28: return DeviceInfoField::Software;
    default: return std::nullopt;
    }
}

// Keep these codes the same as the cases in deviceInfoField(): one listed only here would be
// discovered but not read.
const QList<BleUuid>& deviceInfoCharacteristics() {
    static const QList<BleUuid> list{u(u"2A29"), u(u"2A24"), u(u"2A26"), u(u"2A27"), u(u"2A28")};
    return list;
}

// Partly wider than servicesAskedFor(): a peripheral can be found by 1812, for instance, which is
// not asked for on its link.
const QList<BleUuid>& systemConnected() {
    static const QList<BleUuid> list{treadmillService, cyclingPowerService, cyclingSpeedService, heartRateService,
                                     runningService,   zwiftRideService,    u(u"1800"),          u(u"1801"),
                                     u(u"1805"),       deviceInformation,   u(u"180F"),          u(u"1812"),
                                     u(u"181C")};
    return list;
}

const QList<BleUuid>& servicesAskedFor() {
    static const QList<BleUuid> list{deviceInformation,   treadmillService, runningService, cyclingPowerService,
                                     cyclingSpeedService, heartRateService, zwiftRideService, zwiftService};
    return list;
}

std::optional<QList<BleUuid>> characteristicsAskedFor(const BleUuid& service) {
    if (service == treadmillService) return std::nullopt;
    if (service == runningService) return QList<BleUuid>{runningMeasurement};
    if (service == cyclingPowerService) return QList<BleUuid>{cyclingPowerMeasurement};
    if (service == cyclingSpeedService) return QList<BleUuid>{cyclingSpeedMeasurement};
    if (service == heartRateService) return QList<BleUuid>{heartRateMeasurement};
    if (service == zwiftRideService || service == zwiftService) return QList<BleUuid>{zwiftAsync, zwiftSyncRx, zwiftSyncTx};
    if (service == deviceInformation) return deviceInfoCharacteristics();
    // An empty list, not nullopt, which would ask for everything; isUsed() then answers false for
    // such a service.
    return QList<BleUuid>{};
}

bool isUsed(const BleUuid& service, const BleUuid& characteristic) {
    // This service needs its own test, because its nullopt gives no list to compare with.
    // Elsewhere the list asked for decides: under 180D, 2A37 is used and 2A53 is not.
    if (service == treadmillService) {
        return characteristic == treadmillData || characteristic == indoorBikeData ||
               characteristic == fitnessMachineControlPoint || characteristic == fitnessMachineStatus;
    }
    const std::optional<QList<BleUuid>> asked = characteristicsAskedFor(service);
    return asked && asked->contains(characteristic);
}

}  // namespace BLEUUID
