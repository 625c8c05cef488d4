// Zwift Ride handlebar controls on the simulated units: handshake, shifting, steering and autopilot presses.
#include "ride_fixture.hpp"

#include "SensorStore/DeviceFilter.hpp"
#include "equipment/equipment_log.hpp"
#include "zwift/ride_controls.hpp"

namespace {
using simcatalog::rideLeft;
using simcatalog::rideRight;
using simcatalog::trainer;
namespace buttons = zwift::buttons;

// Each button is one bit, so a message can hold several: kRightUp | kRightDown is 0x3000.
constexpr std::uint32_t kRightUp = 0x1000;
constexpr std::uint32_t kRightDown = 0x2000;
constexpr std::uint32_t kLeftUp = 0x0100;
constexpr std::uint32_t kLeftDown = 0x0200;
constexpr std::uint32_t kY = 0x0040;
constexpr std::uint32_t kRightArrow = 0x0004;
}  // namespace

// Takes no trainer parameter, and so also goes without the check for refused writes that
// RideOnEitherTrainer makes in TearDown.
class ZwiftRideTest : public RideTest {
protected:
    // Presses and releases one button of a unit.
    void tap(const DeviceId& unit, std::uint32_t button) {
        hold(unit, button);
        // The release matters: buttons are compared with the unit's previous message, so without
        // it a second tap of the same button would count as a hold and do nothing.
        hold(unit, 0);
    }
    QStringList buttonLines() const { return logged("ble").filter(QStringLiteral("Zwift Ride buttons")); }
};

// What a shifter does depends on how many units are connected. Alone, a unit has one shifter for
// up and one for down; with both, the right unit shifts up and the left one down.
TEST_F(ZwiftRideTest, ALoneUnitShiftsWithItsOwnShiftersAndBothUnitsShiftLikeARoadBike) {
    connectAndSettle(trainer());
    connectAndSettle(rideRight());
    EXPECT_TRUE(ride(rideRight()).handshakeReceived());
    EXPECT_FALSE(ride(rideLeft()).handshakeReceived()) << "each unit gets its own handshake once it is connected";

    struct Step {
        const char* name;
        DeviceId unit;
        std::uint32_t button;
        int gear;
    };
    // The gear carries over from step to step, so the order matters: 12, 13, 12, and still 12 when
    // both shifters are pressed in one message.
    const Step lone[] = {
        {"right up", rideRight(), kRightUp, 13},
        {"right down", rideRight(), kRightDown, 12},
        {"both of one unit's shifters", rideRight(), kRightUp | kRightDown, 12},
    };
    for (const Step& s : lone) {
        SCOPED_TRACE(s.name);
        tap(s.unit, s.button);
        EXPECT_EQ(store->gear(), s.gear);
    }

    connectAndSettle(rideLeft());
    EXPECT_TRUE(ride(rideLeft()).handshakeReceived());
    // Starts from gear 12, where the first table ended, and goes 13, 14, 13, 12. The right down
    // shifter gives +1 here, where it gave -1 with the unit alone.
    const Step both[] = {
        {"right down now shifts up", rideRight(), kRightDown, 13},
        {"right up", rideRight(), kRightUp, 14},
        {"left up now shifts down", rideLeft(), kLeftUp, 13},
        {"left down", rideLeft(), kLeftDown, 12},
    };
    for (const Step& s : both) {
        SCOPED_TRACE(s.name);
        tap(s.unit, s.button);
        EXPECT_EQ(store->gear(), s.gear);
    }
}

TEST_F(ZwiftRideTest, AHeldShifterShiftsOnceWithOneLogLineAndShiftersDoNothingWithoutGearing) {
    connectAndSettle(rideRight());
    hold(rideRight(), kRightUp);
    EXPECT_EQ(store->gear(), 12) << "no trainer: no virtual gearing";
    // Releases the shifter before the trainer comes, so that the next message is a new press and
    // not the rest of a hold.
    hold(rideRight(), 0);

    connectAndSettle(trainer());
    logs.clear();
    central->clearJournal();
    // Three equal messages stand for one held shifter. Only the first differs from the state
    // before it, so there is one shift, one grade and one log line.
    for (int i = 0; i < 3; ++i) hold(rideRight(), kRightUp);
    EXPECT_EQ(store->gear(), 13);
    EXPECT_EQ(controlOps(), (QStringList{"00", "11"}));
    const QByteArray message = ride(rideRight()).press(kRightUp).value;
    EXPECT_EQ(buttonLines(), QStringList{QStringLiteral("Zwift Ride buttons 0x01000 [%1]").arg(hex(message))});
    // The last three bytes are a varint, low seven bits first: 0x7F + (0x5F << 7) + (0x03 << 14)
    // is 0xEFFF, which is 0xFFFF without kRightUp. A pressed button is thus a cleared bit.
    EXPECT_EQ(hex(message), QStringLiteral("23 08 FF DF 03"));
}

TEST_F(ZwiftRideTest, AutopilotCountsPressesNotHoldsAndSteeringFollowsArrowsAndPaddles) {
    connectAndSettle(rideLeft());
    connectAndSettle(rideRight());
    logs.clear();

    // The second message repeats the first, so Y counts once; it has to be released before it can
    // count again.
    hold(rideRight(), kY);
    hold(rideRight(), kY);
    EXPECT_EQ(store->rideAutopilotPresses(), 1);
    hold(rideRight(), 0);
    tap(rideRight(), kY | kRightArrow);
    EXPECT_EQ(store->rideAutopilotPresses(), 2);
    EXPECT_EQ(store->gear(), 12) << "Y and the arrows never shift";

    hold(rideRight(), kRightArrow);
    EXPECT_EQ(store->rideSteer(), 1);
    hold(rideRight(), 0);
    EXPECT_EQ(store->rideSteer(), 0);

    const int linesBefore = buttonLines().size();
    // A deflection of -100 steers left and -24 does not, so small paddle movements are ignored. No
    // button bit is set in either message.
    hold(rideLeft(), 0, std::pair{0, -100});
    EXPECT_EQ(store->rideSteer(), -1) << "a paddle steers without any button change";
    hold(rideLeft(), 0, std::pair{0, -24});
    EXPECT_EQ(store->rideSteer(), 0);
    EXPECT_EQ(buttonLines().size(), linesBefore) << "paddle moves write no log line";

    // The left arrow is never released here. The result is 1 and not 0, so the two units'
    // directions are not added up.
    hold(rideLeft(), buttons::LEFT_ARROW);
    hold(rideRight(), kRightArrow);
    EXPECT_EQ(store->rideSteer(), 1) << "the last message of any unit decides";
}

// Two things could wrongly alter the remembered buttons: a keep-alive, which must leave them
// alone, and the end of the link, which must clear them.
TEST_F(ZwiftRideTest, KeepAlivesChangeNothingAndALostUnitStartsAgainFromNoButtons) {
    connectAndSettle(rideRight());
    store->equipment()->start_workout("ride", recording::WorkoutMode::Biking, store->now());
    hold(rideRight(), kY);
    logs.clear();
    const auto roles = [&] { return store->equipment()->device(rideRight().toStdString())->roles; };
    ASSERT_EQ(roles(), std::vector{equipment::EquipmentRole::Controls});

    // A keep-alive neither counts as a reading nor as a release of the held button.
    store->equipment()->end_workout(store->now());
    // A new workout starts with no roles for the unit, so a keep-alive taken for a reading would
    // show up as a role.
    store->equipment()->start_workout("ride 2", recording::WorkoutMode::Biking, store->now());
    central->send(rideRight(), {BleUuid::fromText(u"00000001-19CA-4651-86E5-FA29DCDD09D1"),
                                BleUuid::fromText(u"00000002-19CA-4651-86E5-FA29DCDD09D1"), simpackets::zwiftRideKeepAlive()});
    scheduler.runDue();
    EXPECT_TRUE(roles().empty());
    EXPECT_TRUE(buttonLines().isEmpty());
    // Had the keep-alive been taken as a release, this message would be a new press and the count
    // would be 2.
    hold(rideRight(), kY);
    EXPECT_EQ(store->rideAutopilotPresses(), 1) << "Y is still held";

    // Y stays held up to the drop. The count can therefore reach 2 after reconnecting only if the
    // held buttons were forgotten with the link.
    hold(rideRight(), kRightArrow | kY);
    ASSERT_EQ(store->rideSteer(), 1);
    central->apply(simfault::Drop{rideRight()});
    settle();
    EXPECT_EQ(store->rideSteer(), 0);
    connectAndSettle(rideRight());
    hold(rideRight(), kY);
    EXPECT_EQ(store->rideAutopilotPresses(), 2) << "after the unit's link ended its first message is compared with no buttons";
}
