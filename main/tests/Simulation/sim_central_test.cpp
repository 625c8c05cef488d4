// The simulated radio on virtual time: what it reports, when, and what it records.
#include <gtest/gtest.h>

#include <QStringList>

#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimSensors.hpp"
#include "Simulation/SimTrainer.hpp"
#include "Simulation/SimulatedCentral.hpp"

namespace {

BleUuid u16(std::uint16_t code) { return BleUuid::fromShort(code); }

// Cuts out the two characters in which the catalog's ids differ, so that expected lines stay
// short: 01 is the trainer, 02 the heart strap, 05 the footpod, 06 the treadmill and 07 the rower.
QString shortId(const DeviceId& id) { return id.mid(6, 2); }

// Every callback of the central as one line of text, in order.
class Events {
public:
    // The connections have no context object, so each lambda runs at once inside the signal, which
    // keeps the lines in the order of emission. They also last as long as the central, so it must
    // emit nothing once this recorder is gone.
    explicit Events(SimulatedCentral& central) {
        // Prints the enum's number; PoweredOff, for example, appears as "state 4".
        QObject::connect(&central, &BleCentral::stateUpdated, [this](AdapterState s) {
            lines << QStringLiteral("state %1").arg(static_cast<int>(s));
        });
        QObject::connect(&central, &BleCentral::discovered, [this](const BlePeripheral& p, const BleAdvertisement&, int) {
            lines << QStringLiteral("found %1").arg(shortId(p.id));
        });
        QObject::connect(&central, &BleCentral::connected, [this](const BlePeripheral& p) {
            lines << QStringLiteral("connected %1").arg(shortId(p.id));
        });
        QObject::connect(&central, &BleCentral::connectFailed, [this](const BlePeripheral& p, const std::optional<BleError>& e) {
            lines << QStringLiteral("failed %1: %2").arg(shortId(p.id), e ? e->description : QStringLiteral("-"));
        });
        // A missing error prints as "-", which tells a disconnect the caller asked for from a drop
        // that comes with a reason.
        QObject::connect(&central, &BleCentral::disconnected, [this](const BlePeripheral& p, const std::optional<BleError>& e) {
            lines << QStringLiteral("disconnected %1: %2").arg(shortId(p.id), e ? e->description : QStringLiteral("-"));
        });
        // The services are printed even when there is an error, because a failed discovery can
        // still carry a list.
        QObject::connect(&central, &BleCentral::servicesDiscovered,
                         [this](const DeviceId& id, const QList<BleUuid>& services, const std::optional<BleError>& e) {
                             QStringList names;
                             for (const BleUuid& s : services) names << s.text();
                             lines << QStringLiteral("services %1 [%2]%3").arg(shortId(id), names.join(' '),
                                                                                e ? QStringLiteral(" error") : QString());
                         });
        QObject::connect(&central, &BleCentral::characteristicsDiscovered,
                         [this](const DeviceId& id, const BleUuid& service, const QList<BleCharacteristic>& chars,
                                const std::optional<BleError>&) {
                             QStringList names;
                             // The properties are the GATT bit mask in two hex digits: 02 is read,
                             // 10 is notify, and 28 is write (08) plus indicate (20).
                             for (const BleCharacteristic& c : chars) names << QStringLiteral("%1/%2").arg(c.uuid.text()).arg(c.properties, 2, 16, QLatin1Char('0'));
                             lines << QStringLiteral("characteristics %1 %2 [%3]").arg(shortId(id), service.text(), names.join(' '));
                         });
        QObject::connect(&central, &BleCentral::valueUpdated,
                         [this](const GattRef& ref, const std::optional<QByteArray>& value, const std::optional<BleError>&) {
                             // A missing value prints as "none", so it cannot be mistaken for an
                             // empty one.
                             lines << QStringLiteral("value %1 %2 %3").arg(shortId(ref.device), ref.characteristic.text(),
                                                                          value ? QString::fromLatin1(value->toHex(' ')) : QStringLiteral("none"));
                         });
        QObject::connect(&central, &BleCentral::writeCompleted, [this](const GattRef& ref, const std::optional<BleError>& e) {
            lines << QStringLiteral("written %1 %2%3").arg(shortId(ref.device), ref.characteristic.text(),
                                                           e ? QStringLiteral(": ") + e->description : QString());
        });
    }
    // Hands over the lines and empties the list, so each check sees only what happened since the
    // last take. Checks that read lines directly leave them in place.
    QStringList take() { return std::exchange(lines, {}); }
    QStringList lines;
};

// Runs the simulated radio on a clock and scheduler that move only when a test says so. Members
// are built in the order they are declared, and each needs the ones before it: scheduler the
// clock, central both, events the central.
class SimulatedCentralTest : public testing::Test {
protected:
    SimulatedCentralTest() : scheduler(clock), central(scheduler, clock), events(central) {
        simcatalog::addStandardDevices(central, false);
        // Periodic sensor packets would add lines to every comparison, so they stay off until a
        // test turns them on.
        central.setStreaming(false);
    }
    // Connects a device the way the store does: found by a retrieve call, then linked.
    void link(const DeviceId& id) {
        // The retrieve call is required: a connect request for a device the central has never
        // reported does nothing. The "connected" line, and the initial state if it was still
        // queued, stay in events, so callers clear them with take.
        central.retrievePeripherals({id});
        central.connectPeripheral(id);
        scheduler.advance(SimulatedCentral::kConnectSeconds);
    }

    ManualClock clock;
    ManualScheduler scheduler;
    SimulatedCentral central;
    Events events;
};

}  // namespace

TEST_F(SimulatedCentralTest, ReportsItsStateLaterAndScansOnlyAdvertisingDevicesOncePerScan) {
    EXPECT_TRUE(events.lines.isEmpty()) << "nothing is reported from inside the constructor";
    // Runs what is already due without moving the clock, so the state report is queued with no
    // delay.
    scheduler.runDue();
    EXPECT_EQ(events.take(), QStringList{QStringLiteral("state 5")});

    // Two different ways to stay unseen: the footpod is out of range, while the rower is in range
    // but silent. Both 05 and 07 are therefore absent from the list below.
    central.apply(simfault::Range{simcatalog::footpod(), false});
    central.device(simcatalog::rower())->advertises = false;
    central.startScan();
    EXPECT_TRUE(events.lines.isEmpty());
    scheduler.advance(2.0);
    EXPECT_EQ(events.take(), (QStringList{"found 01", "found 02", "found 03", "found 04", "found 06", "found 08",
                                          "found 09", "found 10"}));
    central.apply(simfault::Range{simcatalog::footpod(), true});
    scheduler.advance(2.0);
    // Two more seconds of scanning bring only the newcomer; the eight devices already found are
    // not reported again.
    EXPECT_EQ(events.take(), QStringList{"found 05"}) << "a device coming into range is found by the running scan";

    // The held strap is listed although this test has linked nothing. The service list acts as a
    // filter, as the query for 0x1818 comes back empty.
    const QList<BlePeripheral> held = central.retrieveConnectedPeripherals({u16(0x1826), u16(0x180D)});
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].id, simcatalog::heldStrap());
    EXPECT_TRUE(central.retrieveConnectedPeripherals({u16(0x1818)}).isEmpty());

    // Without this the rower would remain unknown to the central, since the scan never found it,
    // and the connect request would be ignored.
    central.retrievePeripherals({simcatalog::rower()});
    central.connectPeripheral(simcatalog::rower());
    scheduler.advance(SimulatedCentral::kConnectSeconds);
    EXPECT_EQ(events.take(), QStringList{"connected 07"}) << "a device that does not advertise still takes a connection";
}

TEST_F(SimulatedCentralTest, ConnectsWaitForRangeFailOnRequestAndEndAsDropsOrAsAskedFor) {
    scheduler.runDue();
    events.take();
    const DeviceId strap = simcatalog::heartStrap();

    // Not even a failure is reported for the unknown strap.
    central.connectPeripheral(strap);
    scheduler.advance(1.0);
    EXPECT_TRUE(events.lines.isEmpty()) << "a device never reported cannot be connected";

    central.apply(simfault::Range{strap, false});
    // Retrieving makes the strap known even though it is out of range, which lets the request
    // below wait for it.
    central.retrievePeripherals({strap});
    central.connectPeripheral(strap);
    scheduler.advance(30.0);
    EXPECT_TRUE(central.isPending(strap)) << "the request waits while the device is away";
    central.apply(simfault::Range{strap, true});
    // The connect time counts from the return into range, however long the request has been
    // waiting.
    scheduler.advance(SimulatedCentral::kConnectSeconds);
    EXPECT_EQ(events.take(), QStringList{"connected 02"});

    central.apply(simfault::Drop{strap, QStringLiteral("gone")});
    scheduler.runDue();
    EXPECT_EQ(events.take(), QStringList{"disconnected 02: gone"});

    // The count of 1 covers only the next attempt: the first connect is refused and the second
    // goes through. The strap stays known after a drop or a failure, so it needs no new retrieve.
    central.apply(simfault::FailConnects{strap, 1, QStringLiteral("refused")});
    central.connectPeripheral(strap);
    scheduler.advance(SimulatedCentral::kConnectSeconds);
    central.connectPeripheral(strap);
    scheduler.advance(SimulatedCentral::kConnectSeconds);
    central.cancelConnection(strap);
    scheduler.runDue();
    EXPECT_EQ(events.take(), (QStringList{"failed 02: refused", "connected 02", "disconnected 02: -"}));

    link(strap);
    events.take();
    // Switching the adapter off ends the open link first and reports the new state afterwards.
    central.apply(simfault::Adapter{AdapterState::PoweredOff});
    scheduler.runDue();
    EXPECT_EQ(events.take(), (QStringList{"disconnected 02: Bluetooth is powered off.", "state 4"}));
}

TEST_F(SimulatedCentralTest, DiscoversReadsSubscribesAndAnswersTheTrainersControlPoint) {
    const DeviceId trainer = simcatalog::trainer();
    link(trainer);
    events.take();

    // The trainer has no 0x180D, and a service that is not there is simply left out of the answer
    // without an error. The same goes for characteristic 0x2ACD below.
    central.discoverServices(trainer, {u16(0x180A), u16(0x1826), u16(0x180D)});
    scheduler.runDue();
    central.discoverCharacteristics(trainer, u16(0x1826), QList<BleUuid>{u16(0x2AD2), u16(0x2AD9), u16(0x2ACD)});
    // With nullopt, all characteristics of the service are asked for; the journal records this as
    // the flag checked at the end of the test.
    central.discoverCharacteristics(trainer, u16(0x180A), std::nullopt);
    scheduler.runDue();
    EXPECT_EQ(events.take(), (QStringList{"services 01 [180A 1826]", "characteristics 01 1826 [2AD2/10 2AD9/28]",
                                          "characteristics 01 180A [2A29/02 2A24/02 2A25/02 2A27/02 2A26/02]"}));

    const GattRef model{trainer, u16(0x180A), u16(0x2A24)};
    const GattRef controlPoint{trainer, u16(0x1826), u16(0x2AD9)};
    const GattRef bikeData{trainer, u16(0x1826), u16(0x2AD2)};
    central.readValue(model);
    // Op code 05 sets the target power, followed by the watts in little-endian order: c8 00 is
    // 0x00C8, or 200.
    central.writeValue(controlPoint, QByteArray::fromHex("05c800"), BleWriteType::WithResponse);
    scheduler.runDue();
    EXPECT_EQ(events.take(), (QStringList{"value 01 2A24 4b 49 43 4b 52 20 43 4f 52 45", "written 01 2AD9"}))
        << "an answer on a characteristic nobody subscribed to is not delivered";

    // An answer reads 80, the op code, then the result. The first power command gets 05, not
    // permitted, because control has not been requested yet; op code 00 requests it and gets 01,
    // success, after which the same power command succeeds too. The last write, sent without
    // response, leaves neither a "written" line nor an answer.
    central.setNotifyValue(controlPoint, true);
    central.writeValue(controlPoint, QByteArray::fromHex("05c800"), BleWriteType::WithResponse);
    central.writeValue(controlPoint, QByteArray::fromHex("00"), BleWriteType::WithResponse);
    central.writeValue(controlPoint, QByteArray::fromHex("05c800"), BleWriteType::WithResponse);
    central.writeValue(controlPoint, QByteArray::fromHex("00"), BleWriteType::WithoutResponse);
    scheduler.runDue();
    EXPECT_EQ(events.take(), (QStringList{"written 01 2AD9", "value 01 2AD9 80 05 05", "written 01 2AD9",
                                          "value 01 2AD9 80 00 01", "written 01 2AD9", "value 01 2AD9 80 05 01"}));
    EXPECT_EQ(central.world().ergTarget(), 200.0);

    // Streaming and the subscription are both needed for data to arrive. Ending the subscription
    // below silences the trainer although streaming stays on.
    central.setStreaming(true);
    central.setNotifyValue(bikeData, true);
    scheduler.advance(3.0);
    EXPECT_EQ(events.take().filter(QStringLiteral("2AD2")).size(), 3) << "Indoor Bike Data once a second";
    central.setNotifyValue(bikeData, false);
    scheduler.advance(3.0);
    EXPECT_TRUE(events.take().isEmpty());

    const SimJournal writes = central.calls(SimCall::Kind::Write);
    // One write from before the subscription and four after it. The one without response is
    // counted too, although it produced no event.
    ASSERT_EQ(writes.size(), 5);
    EXPECT_EQ(writes[4].writeType, BleWriteType::WithoutResponse);
    // Index 1 is the second discovery, the one made with nullopt.
    EXPECT_EQ(central.calls(SimCall::Kind::DiscoverCharacteristics)[1].all, true);
}

// Plays a timed list of faults and advances the clock one second at a time, so each step lands
// exactly on its due moment and is checked alone.
TEST_F(SimulatedCentralTest, PlaysAScriptOfFaultsOnTheVirtualClock) {
    const DeviceId strap = simcatalog::heartStrap();
    const DeviceId treadmill = simcatalog::treadmill();
    link(strap);
    link(treadmill);
    const GattRef heart{strap, u16(0x180D), u16(0x2A37)};
    const GattRef model{strap, u16(0x180A), u16(0x2A24)};
    central.discoverServices(strap, {});
    scheduler.runDue();
    // Needed for the packet at 1.0 s, since values on a characteristic without a subscription are
    // not delivered.
    central.setNotifyValue(heart, true);
    events.take();

    // Times count from this call and not from the clock's start: the two links above have already
    // used up connect time, yet the first step fires after one second.
    central.play({
        {1.0, simfault::Packet{heart, QByteArray::fromHex("01")}},
        {2.0, simfault::DeviceInfo{strap, u16(0x2A24), QByteArray("HRM\nPro\0", 8)}},
        {3.0, simfault::DiscoveryError{strap, QStringLiteral("odd")}},
        {4.0, simfault::Drop{treadmill}},
    });
    scheduler.advance(1.0);
    EXPECT_EQ(events.take(), QStringList{"value 02 2A37 01"});
    scheduler.advance(1.0);
    // The changed device information raises no event of its own, so it shows only when read. The
    // line feed and the final zero byte come through unaltered; the explicit length of 8 is what
    // keeps that zero in the array.
    central.readValue(model);
    scheduler.runDue();
    EXPECT_EQ(events.take(), QStringList{"value 02 2A24 48 52 4d 0a 50 72 6f 00"});
    scheduler.advance(1.0);
    central.discoverServices(strap, {u16(0x180D)});
    scheduler.runDue();
    // An error does not mean an empty list: the answer names three services, although only 180D
    // was asked for.
    EXPECT_EQ(events.take(), QStringList{"services 02 [180A 180D 180F] error"});
    scheduler.advance(1.0);
    // A drop without a text gets this default reason. Only the treadmill goes; the strap's link is
    // untouched.
    EXPECT_EQ(events.take(), QStringList{"disconnected 06: The connection has timed out unexpectedly."});
}
