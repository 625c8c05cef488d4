#pragma once
// The faults a test (or a demonstration) plays on the simulated radio, each at a time on the simulation clock.
#include <QByteArray>
#include <QList>
#include <QString>
#include <variant>

#include "Bluetooth/BleTypes.hpp"

namespace simfault {

// The device or the radio ends the link (reported as a drop, with the error's text).
struct Drop {
    DeviceId device;
    QString error = QStringLiteral("The connection has timed out unexpectedly.");
};
// The next `count` connection attempts fail with the error's text.
struct FailConnects {
    DeviceId device;
    int count = 1;
    QString error = QStringLiteral("Peer removed pairing information");
};
// The adapter changes state (switched off, on, reset ...).
struct Adapter {
    AdapterState state;
};
// The next service discovery reports this error (the services found are still listed).
struct DiscoveryError {
    DeviceId device;
    QString error = QStringLiteral("Unlikely error");
};
// The device sends these bytes on a characteristic (delivered only while subscribed), e.g. a truncated packet.
struct Packet {
    GattRef where;
    QByteArray bytes;
};
// The device leaves radio range (its link drops; connection requests wait) or comes back.
struct Range {
    DeviceId device;
    bool inRange;
};
// The device restarts its own counters (a treadmill's distance).
struct RestartCounters {
    DeviceId device;
};
// A Device Information value changes (the next read answers these bytes).
struct DeviceInfo {
    DeviceId device;
    BleUuid characteristic;
    QByteArray bytes;
};

using Action = std::variant<Drop, FailConnects, Adapter, DiscoveryError, Packet, Range, RestartCounters, DeviceInfo>;

}  // namespace simfault

struct SimFault {
    double at = 0.0;  // seconds after the script starts
    simfault::Action action;
};

using SimScript = QList<SimFault>;
