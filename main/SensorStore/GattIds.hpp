#pragma once
// The GATT identifiers the sensor store discovers, subscribes to, reads and writes; the Device Information
// characteristics it reads; and the services by which it picks up peripherals already connected at system level.
#include <QList>
#include <optional>

#include "Bluetooth/BleTypes.hpp"
#include "equipment/equipment_role.hpp"

namespace BLEUUID {

inline const BleUuid treadmillService = BleUuid::fromText(u"1826");  // Fitness Machine
inline const BleUuid treadmillData = BleUuid::fromText(u"2ACD");
inline const BleUuid indoorBikeData = BleUuid::fromText(u"2AD2");
inline const BleUuid fitnessMachineControlPoint = BleUuid::fromText(u"2AD9");
inline const BleUuid fitnessMachineStatus = BleUuid::fromText(u"2ADA");
inline const BleUuid runningService = BleUuid::fromText(u"1814");
inline const BleUuid runningMeasurement = BleUuid::fromText(u"2A53");
inline const BleUuid cyclingPowerService = BleUuid::fromText(u"1818");
inline const BleUuid cyclingPowerMeasurement = BleUuid::fromText(u"2A63");
inline const BleUuid cyclingSpeedService = BleUuid::fromText(u"1816");
inline const BleUuid cyclingSpeedMeasurement = BleUuid::fromText(u"2A5B");
inline const BleUuid heartRateService = BleUuid::fromText(u"180D");
inline const BleUuid heartRateMeasurement = BleUuid::fromText(u"2A37");
inline const BleUuid zwiftRideService = BleUuid::fromText(u"FC82");
inline const BleUuid zwiftService = BleUuid::fromText(u"00000001-19CA-4651-86E5-FA29DCDD09D1");
inline const BleUuid zwiftAsync = BleUuid::fromText(u"00000002-19CA-4651-86E5-FA29DCDD09D1");
inline const BleUuid zwiftSyncRx = BleUuid::fromText(u"00000003-19CA-4651-86E5-FA29DCDD09D1");
inline const BleUuid zwiftSyncTx = BleUuid::fromText(u"00000004-19CA-4651-86E5-FA29DCDD09D1");
inline const BleUuid deviceInformation = BleUuid::fromText(u"180A");

// The Device Information field a characteristic holds (2A29, 2A24, 2A26, 2A27, 2A28); the serial number 2A25
// is not among them and is never read.
std::optional<equipment::DeviceInfoField> deviceInfoField(const BleUuid& characteristic);
const QList<BleUuid>& deviceInfoCharacteristics();

// The services by which peripherals already connected at system level are found when a scan starts.
const QList<BleUuid>& systemConnected();

// The services asked for when a link comes up, in this order.
const QList<BleUuid>& servicesAskedFor();

// The characteristics asked for within a service found on a link: absent means all of them. The Fitness
// Machine service is asked for all of its characteristics, so that its data characteristics tell what kind of
// machine it is; only its Treadmill Data, Indoor Bike Data and control point are used.
std::optional<QList<BleUuid>> characteristicsAskedFor(const BleUuid& service);
// Whether a characteristic of a service is one the store uses (subscribes to, reads, writes).
bool isUsed(const BleUuid& service, const BleUuid& characteristic);

}  // namespace BLEUUID
