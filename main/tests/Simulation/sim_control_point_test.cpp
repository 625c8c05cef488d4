// The simulated trainer's control point and the simulated rider: the answers tests rely on to drive the
// store through every ERG path.
#include <gtest/gtest.h>

#include "Simulation/SimCatalog.hpp"
#include "Simulation/SimControlPoint.hpp"
#include "Simulation/SimTrainer.hpp"
#include "Simulation/SimWorld.hpp"
#include "Simulation/SimulatedCentral.hpp"

namespace {

// A missing answer reads "none", while an answer of no bytes would read as an empty text, so
// silence and an empty packet stay distinguishable.
QString answerText(const std::optional<QByteArray>& answer) {
    return answer ? QString::fromLatin1(answer->toHex(' ')) : QStringLiteral("none");
}

// The steps share one control point, so each answer depends on the requests before it. An answer
// is 80, the op code it replies to, then a result: 01 success, 02 unknown op code, 03 invalid
// parameter, 05 control not permitted. Control granted by the fifth step outlasts the malformed
// target, the stop and the unknown op code until 01 gives it up.
TEST(SimControlPoint, AnswersRequestsAsAFitnessMachineDoes) {
    SimWorld world;
    SimControlPoint point(world);
    const struct {
        const char* request;
        const char* answer;
    } steps[] = {
        {"05c800", "80 05 05"},        // a target before control is not permitted
        {"1100002c010000", "80 11 05"},  // so is a grade
        {"0801", "80 08 05"},          // and a stop
        {"0000", "80 00 03"},          // Request Control takes no parameter
        {"00", "80 00 01"},
        {"05c8", "80 05 03"},          // a target needs two bytes
        {"05c800", "80 05 01"},
        {"0801", "80 08 01"},
        {"1100002c010000", "80 11 01"},
        {"42", "80 42 02"},            // an unknown op code
        {"01", "80 01 01"},            // Reset gives control up
        {"05c800", "80 05 05"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.request);
        EXPECT_EQ(answerText(point.written(QByteArray::fromHex(s.request), 1.0)), QString::fromLatin1(s.answer));
    }
}

TEST(SimControlPoint, HoldsTheTargetAndTheGradeItWasGiven) {
    SimWorld world;
    SimControlPoint point(world);
    point.written(QByteArray::fromHex("00"), 0.0);
    // Op code 05 carries the target in watts, low byte first: c8 00 is 0x00c8 = 200.
    point.written(QByteArray::fromHex("05c800"), 0.0);
    EXPECT_EQ(world.ergTarget(), 200.0);
    // Two bytes of wind speed follow op code 11, then the grade in hundredths of a percent, low
    // byte first: 2c 01 is 0x012c = 300.
    point.written(QByteArray::fromHex("1100002c010000"), 1.0);  // 3.00 % grade ends ERG
    EXPECT_FALSE(world.ergTarget());
    EXPECT_DOUBLE_EQ(world.gradePercent(), 3.0);
    // A target is set again before each way of ending it, so that the checks for the stop and the
    // lost link don't pass on a target cleared earlier.
    point.written(QByteArray::fromHex("05c800"), 2.0);
    point.written(QByteArray::fromHex("0801"), 3.0);
    EXPECT_FALSE(world.ergTarget());
    point.written(QByteArray::fromHex("05c800"), 4.0);
    // Losing the link drops both the target and the granted control, so a new connection has to
    // request control again.
    point.linkEnded(5.0);
    EXPECT_FALSE(world.ergTarget());
    EXPECT_FALSE(point.controlGranted());
}

// A reply holds its kind, the result code for a refusal, and an op code that limits it to one kind
// of request. With no op code set it applies to Request Control here; limited to 05, it lets
// Request Control through. A garbled answer lacks its result byte, and none of the three kinds
// grants control when it hits the request.
TEST(SimControlPoint, SwitchedRepliesRefuseGarbleOrStaySilent) {
    using Kind = SimControlReply::Kind;
    const struct {
        SimControlReply reply;
        const char* request;
        const char* answer;
        bool granted;  // after the request
    } cases[] = {
        {{Kind::Refuse, 0x02, {}}, "00", "80 00 02", false},
        {{Kind::Refuse, 0x03, {}}, "00", "80 00 03", false},
        {{Kind::Refuse, 0x04, {}}, "00", "80 00 04", false},
        {{Kind::Refuse, 0x05, {}}, "00", "80 00 05", false},
        {{Kind::Refuse, 0x04, std::uint8_t{0x05}}, "00", "80 00 01", true},  // refuses targets only
        {{Kind::Garbled, 0x00, {}}, "00", "80 00", false},
        {{Kind::Silent, 0x00, {}}, "00", "none", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case gets a new world and control point, so control granted in one case can't carry
        // into the next.
        SimWorld world;
        SimControlPoint point(world);
        point.setReply(c.reply);
        EXPECT_EQ(answerText(point.written(QByteArray::fromHex(c.request), 0.0)), QString::fromLatin1(c.answer));
        EXPECT_EQ(point.controlGranted(), c.granted);
    }
}

// Time is virtual, so each step towards the trainer is followed by an advance that lets its
// scheduled result arrive before the next step builds on it.
TEST(SimControlPoint, AControlPointForWritesWithoutResponseOnlyRefusesTheOtherKind) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    SimulatedCentral central(scheduler, clock);
    simcatalog::addStandardDevices(central, false);
    central.setStreaming(false);
    const DeviceId trainer = simcatalog::trainer();
    // The trainer is switched before the link is made, so that discovery already meets it in this
    // state.
    central.deviceAs<SimTrainer>(trainer)->offerControlPointWithoutResponseOnly();
    central.retrievePeripherals({trainer});
    central.connectPeripheral(trainer);
    scheduler.advance(SimulatedCentral::kConnectSeconds);
    // 0x1826 is the Fitness Machine service and 0x2AD9 its control point.
    const GattRef controlPoint{trainer, BleUuid::fromShort(0x1826), BleUuid::fromShort(0x2AD9)};
    central.discoverServices(trainer, {BleUuid::fromShort(0x1826)});
    scheduler.advance(1.0);
    central.discoverCharacteristics(trainer, BleUuid::fromShort(0x1826), std::nullopt);
    scheduler.advance(1.0);
    // The control point's answers come back as value updates, so they have to be subscribed to
    // before the first write.
    central.setNotifyValue(controlPoint, true);
    scheduler.advance(1.0);

    // Both signals append to one list, which therefore also pins their order and shows any extra
    // signal.
    QStringList seen;
    QObject::connect(&central, &BleCentral::writeCompleted, [&](const GattRef&, const std::optional<BleError>& e) {
        seen << (e ? QStringLiteral("write failed: ") + e->description : QStringLiteral("written"));
    });
    QObject::connect(&central, &BleCentral::valueUpdated,
                     [&](const GattRef& ref, const std::optional<QByteArray>& value, const std::optional<BleError>&) {
                         if (ref == controlPoint && value) seen << QString::fromLatin1(value->toHex(' '));
                     });
    central.writeValue(controlPoint, QByteArray::fromHex("00"), BleWriteType::WithResponse);
    scheduler.advance(1.0);
    central.writeValue(controlPoint, QByteArray::fromHex("00"), BleWriteType::WithoutResponse);
    scheduler.advance(1.0);
    // The refused write produces no control point answer, and the accepted write without response
    // reports no completion, only the answer itself.
    EXPECT_EQ(seen, (QStringList{"write failed: Writing is not permitted.", "80 00 01"}));
}

// Speed, power and cadence are asked for a given time rather than stepped forward, so the test may
// look ahead to 60 s and then go back to 15 s.
TEST(SimRider, PedalsCoastsAndStops) {
    SimWorld world;
    const double riding = world.bikeSpeedKmh(10.0);
    EXPECT_GT(world.watts(10.0), 100.0);
    world.setEffort(RiderEffort::Coast, 10.0);
    EXPECT_EQ(world.watts(12.0), 0.0);
    EXPECT_EQ(world.cadenceRpm(12.0), 0.0);
    // Coasting starts from the speed held at that moment, without a jump, and then falls steadily,
    // whereas power and cadence are already zero two seconds in.
    EXPECT_DOUBLE_EQ(world.bikeSpeedKmh(10.0), riding);
    EXPECT_GT(world.bikeSpeedKmh(15.0), 0.0);
    EXPECT_LT(world.bikeSpeedKmh(15.0), riding);
    EXPECT_LT(world.bikeSpeedKmh(60.0), world.bikeSpeedKmh(15.0));
    // Unlike coasting, which still rolls after five seconds, a stop has the bike at zero one
    // second later.
    world.setEffort(RiderEffort::Stop, 20.0);
    EXPECT_EQ(world.bikeSpeedKmh(21.0), 0.0);
    EXPECT_EQ(world.watts(21.0), 0.0);
    world.setEffort(RiderEffort::Pedal, 30.0);
    EXPECT_GT(world.cadenceRpm(31.0), 0.0);
    EXPECT_GT(world.watts(40.0), 100.0);
}

// Indoor Bike Data's elapsed time is a 16-bit count of seconds: a trainer simulated for a long day reports its
// largest value rather than a number that wrapped around.
TEST(SimTrainerData, TheElapsedTimeStopsAtItsLargestValue) {
    SimWorld world;
    SimTrainer trainer(simcatalog::trainer(), QStringLiteral("KICKR CORE"), world);
    // The elapsed time counts from this moment, 100.0, not from zero.
    trainer.linkChanged(true, 100.0);
    const auto elapsed = [&](double now) {
        const QByteArray data = trainer.sample(BleUuid::fromShort(0x2AD2), now);
        // The elapsed time is the packet's last two bytes, low byte first. The casts keep a byte
        // of 0x80 or more from turning negative where char is signed: 3725 is 0x0e8d, and its low
        // byte 0x8d must count as 141.
        return static_cast<std::uint8_t>(data[data.size() - 2]) | static_cast<std::uint8_t>(data[data.size() - 1]) << 8;
    };
    EXPECT_EQ(elapsed(100.0 + 3725.4), 3725);
    // Twenty hours are 72000 s; wrapped at 16 bits they would read 6464.
    EXPECT_EQ(elapsed(100.0 + 20 * 3600.0), 65535);
}

}  // namespace
