/*
 * Checks how an equipment log cleans up names and collects facts about each device: connect time,
 * connected seconds, drops, gaps, roles, services and control answers. Events are sent in with
 * explicit times, so no test waits for a clock. Connections and device details are kept whether or
 * not a workout runs, while roles, gaps and control counts come only from events between its start
 * and its end. Starting another workout clears those figures but keeps the device and its
 * connection.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "equipment/device_names.hpp"
#include "equipment/equipment_log.hpp"

namespace {

using equipment::DeviceInfoField;
using equipment::EquipmentLog;
using equipment::EquipmentRole;
using recording::WorkoutMode;

// The UTF-8 bytes of U+FFFD, the replacement character expected for bytes that are not valid
// UTF-8.
const std::string FFFD = "\xEF\xBF\xBD";

// Returns a copy of the entry, so a test can go on feeding the log and still hold the earlier
// state. The id must already have an entry.
equipment::Device state_of(const std::shared_ptr<EquipmentLog>& log, const std::string& id) {
    return log->with_state([&](const equipment::Log& state) { return state.devices.at(id); });
}

// The limit counts characters and not bytes: with a limit of 2, two four-byte emoji remain, 8
// bytes in all. Control characters go first, including the two-byte ones from U+0080 to U+009F, so
// white space behind them can still be trimmed. The literal before `"b"` is split because `b`
// would otherwise be read as another hex digit of the escape.
TEST(EquipmentClean, DropsControlsTrimsAndCutsByScalarValues) {
    const struct {
        std::string in;
        std::size_t limit;
        std::string out;
    } cases[] = {
        {"  KICKR\t CORE \r\n", 64, "KICKR CORE"},
        {"\x01\x1B" "Neo\x7F 2T\xC2\x9F", 64, "Neo 2T"},
        {"\xC2\xA0\xE2\x80\x83 Caf\xC3\xA9 \xE3\x80\x80", 64, "Caf\xC3\xA9"},
        {"abc  def", 4, "abc"},                                   // cut ends in a space: trimmed again
        {"\xF0\x9F\x9A\xB4\xF0\x9F\x9A\xB4\xF0\x9F\x9A\xB4", 2, "\xF0\x9F\x9A\xB4\xF0\x9F\x9A\xB4"},
        {"\n", 200, ""},
        {" \x01 \xC2\x85 ", 64, ""},
        {"a\xFF" "b", 64, "a" + FFFD + "b"},
        {std::string(70, 'x'), 64, std::string(64, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(equipment::clean(c.in, c.limit), c.out) << c.in;
}

// The last word goes only if another word stands before it, it has a digit, it is longer than two
// bytes and it consists of ASCII letters, digits and marks such as `:`, `_` and `-`. When a word
// is dropped, the remaining ones are joined by single spaces; otherwise the inner spacing is kept.
// A word with a digit in the middle of the name is safe from this, as H10 shows.
TEST(EquipmentClean, PublicNameDropsASerialLikeLastWord) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"KICKR CORE 1A2B", "KICKR CORE"},
        {"Wahoo KICKR 5C3F", "Wahoo KICKR"},
        {"KICKR", "KICKR"},
        {"Tacx Neo 2T", "Tacx Neo 2T"},         // last word only 2 bytes
        {"HRM-Pro", "HRM-Pro"},                 // one word
        {"Speed Sensor ABC", "Speed Sensor ABC"},  // no digit
        {"Trainer 12.34", "Trainer 12.34"},     // the point is not allowed
        {"Zwift  Ride\t 00:1A_b-9", "Zwift Ride"},
        {"Zwift  Ride", "Zwift  Ride"},         // kept unchanged, inner spacing too
        {" \x02Stryd 4F3E\r\n", "Stryd"},
        {"Polar H10 \xC3\xA9" "12", "Polar H10 \xC3\xA9" "12"},  // a non-ASCII letter keeps the word
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(equipment::equipment_public_name(c.in), c.out) << c.in;
}

TEST(EquipmentLog, ConnectTimeRunsFromTheRequestToTheFirstReading) {
    auto log = EquipmentLog::create();
    log->connecting("A", std::string("KICKR CORE 1A2B"), 10.0);
    log->connected("A", std::nullopt, 10.5);
    // 0.8437 s after the request, rounded to 844 ms. The connection at 10.5 doesn't stop the
    // clock, and later readings don't change the result.
    log->reading("A", EquipmentRole::Power, 10.8437);
    EXPECT_EQ(state_of(log, "A").connect_ms, 844u);
    log->reading("A", EquipmentRole::Power, 12.0);
    EXPECT_EQ(state_of(log, "A").connect_ms, 844u);
    // A new request discards the old time at once, so until the next reading there is none rather
    // than an outdated one.
    log->connecting("A", std::nullopt, 20.0);
    EXPECT_FALSE(state_of(log, "A").connect_ms.has_value());
    EXPECT_EQ(log->device("A")->name, "KICKR CORE");  // a request without a name keeps the name
    log->reading("A", EquipmentRole::Power, 19.0);  // a reading before the request counts as 0 ms
    EXPECT_EQ(state_of(log, "A").connect_ms, 0u);
    log->connect_failed("A");
    log->connect_failed("A");
    EXPECT_EQ(state_of(log, "A").connect_failures, 2u);
}

// Each row plays its events into a new log with a single device. In the rows with a gap, 100 to
// 250 and 260 to 400 give 150 + 140 = 290 seconds, and only a connection that was lost, not one
// closed on purpose, adds a drop.
TEST(EquipmentLog, ConnectedTimeCountsOnlyInsideTheWorkout) {
    struct Event {
        // `Dropped` and `Closed` both end the connection and differ only in the flag passed to
        // `disconnected`.
        enum Kind { Connected, Dropped, Closed, Start, End } kind;
        double at;
    };
    // In the last row the connection made at 160 lasts into the second workout without another
    // `Connected` event, so the count goes on from 1000 to 1010. The drop at 150 belongs to the
    // first workout and is gone by then.
    const struct {
        const char* name;
        std::vector<Event> events;
        double seconds;
        unsigned drops;
    } cases[] = {
        {"connected before, through start and end", {{Event::Connected, 5}, {Event::Start, 100}, {Event::End, 400}}, 300, 0},
        {"a drop and a reconnect",
         {{Event::Connected, 5}, {Event::Start, 100}, {Event::Dropped, 250}, {Event::Connected, 260}, {Event::End, 400}},
         290, 1},
        {"the athlete disconnects: no drop",
         {{Event::Connected, 5}, {Event::Start, 100}, {Event::Closed, 250}, {Event::Connected, 260}, {Event::End, 400}},
         290, 0},
        {"a disconnect after the end adds nothing",
         {{Event::Connected, 5}, {Event::Start, 100}, {Event::End, 400}, {Event::Dropped, 500}}, 300, 0},
        {"connected during the workout, never disconnected",
         {{Event::Start, 100}, {Event::Connected, 150}, {Event::End, 400}}, 250, 0},
        {"a drop outside the workout",
         {{Event::Connected, 5}, {Event::Dropped, 50}, {Event::Start, 100}, {Event::End, 400}}, 0, 0},
        {"a second end changes nothing",
         {{Event::Connected, 5}, {Event::Start, 100}, {Event::End, 400}, {Event::End, 900}}, 300, 0},
        {"a new workout starts from zero",
         {{Event::Connected, 5}, {Event::Start, 100}, {Event::Dropped, 150}, {Event::Connected, 160},
          {Event::End, 400}, {Event::Start, 1000}, {Event::End, 1010}},
         10, 0},
    };
    for (const auto& c : cases) {
        auto log = EquipmentLog::create();
        for (const auto& e : c.events) {
            switch (e.kind) {
                case Event::Connected: log->connected("A", std::nullopt, e.at); break;
                case Event::Dropped: log->disconnected("A", true, e.at); break;
                case Event::Closed: log->disconnected("A", false, e.at); break;
                case Event::Start: log->start_workout("w", WorkoutMode::Biking, e.at); break;
                case Event::End: log->end_workout(e.at); break;
            }
        }
        // Read after the last event, so the connected time must already be settled by the end of
        // the workout, without waiting for a disconnect.
        const auto state = state_of(log, "A");
        EXPECT_DOUBLE_EQ(state.seconds_connected, c.seconds) << c.name;
        EXPECT_EQ(state.drops, c.drops) << c.name;
    }
}

// The longest gap is 105 - 101 = 4 s. The 50 s since the reading before the start don't count, nor
// does the silence from the last reading to the end at 200.
TEST(EquipmentLog, ReadingsInTheWorkoutGiveRolesAndTheLongestGap) {
    auto log = EquipmentLog::create();
    log->reading("A", EquipmentRole::HeartRate, 50);  // before the start: no role, no gap
    log->start_workout("w", WorkoutMode::Running, 100);
    for (double t : {100.0, 101.0, 105.0, 106.0}) log->reading("A", EquipmentRole::Speed, t);
    log->reading("A", EquipmentRole::Distance, 106.5);
    log->reading("A", EquipmentRole::Incline, 106.5);
    log->end_workout(200);
    log->reading("A", EquipmentRole::Power, 300);  // after the end: nothing
    const auto state = state_of(log, "A");
    EXPECT_DOUBLE_EQ(state.longest_gap_seconds, 4.0);
    // Roles come in a fixed order and not in order of arrival: distance was read before incline
    // but is listed after it.
    EXPECT_EQ(log->device("A")->roles,
              (std::vector{EquipmentRole::Speed, EquipmentRole::Incline, EquipmentRole::Distance}));
}

// The 50 s between the readings at 101 and 151 span a lost connection, which is recorded as a drop
// and not as a gap. Only 152.5 - 151 = 1.5 is left.
TEST(EquipmentLog, ADisconnectRestartsTheGapCount) {
    auto log = EquipmentLog::create();
    log->start_workout("w", WorkoutMode::Running, 100);
    log->connected("A", std::nullopt, 100);
    log->reading("A", EquipmentRole::Speed, 101);
    log->disconnected("A", true, 102);
    log->connected("A", std::nullopt, 150);
    log->reading("A", EquipmentRole::Speed, 151);
    log->reading("A", EquipmentRole::Speed, 152.5);
    EXPECT_DOUBLE_EQ(state_of(log, "A").longest_gap_seconds, 1.5);
}

// Writes give the device its roles, just as readings do. Response time is taken once, from the
// first write to the first accepted answer: 200 to 200.35 is 350 ms. The quicker second answer,
// after 50 ms, doesn't replace it.
TEST(EquipmentLog, ControlWritesAndTheFirstAcceptedAnswer) {
    auto log = EquipmentLog::create();
    log->control_sent("T", EquipmentRole::Erg, 50);  // outside a workout: not counted, no entry
    EXPECT_FALSE(log->device("T").has_value());
    log->start_workout("w", WorkoutMode::Biking, 100);
    log->control_sent("T", EquipmentRole::Erg, 200);
    log->control_response("T", false, 200.1);
    EXPECT_FALSE(state_of(log, "T").first_response_ms.has_value());
    log->control_response("T", true, 200.35);
    log->control_sent("T", EquipmentRole::Gearing, 201);
    log->control_response("T", true, 201.05);
    log->end_workout(300);
    // After the end neither the write nor its answer is counted, so the totals below stay at 2
    // sent, 2 accepted and 1 refused.
    log->control_sent("T", EquipmentRole::Erg, 301);
    log->control_response("T", true, 301.1);
    const auto state = state_of(log, "T");
    EXPECT_EQ(state.controls_sent, 2u);
    EXPECT_EQ(state.controls_accepted, 2u);
    EXPECT_EQ(state.controls_refused, 1u);
    EXPECT_EQ(state.first_response_ms, 350u);
    EXPECT_EQ(log->device("T")->roles, (std::vector{EquipmentRole::Erg, EquipmentRole::Gearing}));

    // The entry survives the new start, but its counts, roles and times are cleared. An old write
    // time left in place would make the next response time span both workouts.
    log->start_workout("w2", WorkoutMode::Biking, 400);
    const auto fresh = state_of(log, "T");
    EXPECT_EQ(fresh.controls_sent, 0u);
    EXPECT_FALSE(fresh.first_control_sent_at.has_value());
    EXPECT_FALSE(fresh.first_response_ms.has_value());
    EXPECT_TRUE(fresh.roles.empty());
}

// The answer still counts as accepted and creates the device's entry; only the time is missing, as
// there is no write to measure from.
TEST(EquipmentLog, AnAnswerWithoutAWriteLeavesTheResponseTimeAbsent) {
    auto log = EquipmentLog::create();
    log->start_workout("w", WorkoutMode::Biking, 100);
    log->control_response("T", true, 150);
    EXPECT_EQ(state_of(log, "T").controls_accepted, 1u);
    EXPECT_FALSE(state_of(log, "T").first_response_ms.has_value());
}

// Short and long forms and either letter case lead to the same name, which is listed once. Two
// different identifiers share one name here as well, the FC82 service and the long one starting
// with 00000001. Unknown numbers, a wrong last digit, a malformed identifier and an empty string
// are passed over without an entry.
TEST(EquipmentLog, ServicesAreNamedOnceInFirstSeenOrder) {
    auto log = EquipmentLog::create();
    log->services("A", {"00001826-0000-1000-8000-00805f9b34fb", " 180d ", "1818", "1234", "180D",
                        "0000FC82-0000-1000-8000-00805F9B34FB", "00000001-19ca-4651-86e5-fa29dcdd09d1",
                        "0000180A-0000-1000-8000-00805F9B34FC", "0000-0000-1000-8000-00805F9B34FB", ""});
    // A second call adds to the list and does not replace it: the repeated 1826 changes nothing,
    // and the three new names follow in the order given.
    log->services("A", {"1826", "180a", "1816", "1814"});
    EXPECT_EQ(state_of(log, "A").services,
              (std::vector<std::string>{"FTMS", "Heart Rate", "Cycling Power", "Zwift controls", "Device Information",
                                        "Cycling Speed and Cadence", "Running Speed and Cadence"}));
}

TEST(EquipmentLog, DeviceInformationIsDecodedCleanedAndNeverBlanked) {
    auto log = EquipmentLog::create();
    log->device_info("A", DeviceInfoField::Manufacturer, "");  // nothing to keep: no entry
    EXPECT_FALSE(log->device("A").has_value());
    // The length is given because a view made from the bare literal would end at the first zero
    // byte. 17 covers the 14 visible bytes, the two written zeros and the literal's own
    // terminator; the zeros are dropped like other control characters.
    log->device_info("A", DeviceInfoField::Manufacturer, std::string_view(" Wahoo Fitness\0\0", 17));
    // Two invalid bytes, the second being the start of a character that never continues; each
    // becomes one replacement character.
    log->device_info("A", DeviceInfoField::Firmware, "4.2\xFF\xC3");
    log->device_info("A", DeviceInfoField::Model, "KICKR \xE2\x82\xAC");
    // Cleans down to nothing, so the manufacturer stored above has to stay.
    log->device_info("A", DeviceInfoField::Manufacturer, " \r\n\x01\xC2\x85 ");  // only controls and spaces
    const auto device = log->device("A");
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->manufacturer, "Wahoo Fitness");
    EXPECT_EQ(device->firmware, "4.2" + FFFD + FFFD);
    EXPECT_EQ(device->model, "KICKR \xE2\x82\xAC");
    EXPECT_FALSE(device->hardware.has_value());
    EXPECT_FALSE(device->software.has_value());
    // The model does not stand in for a missing name.
    EXPECT_EQ(device->name, "");
    log->device_info("A", DeviceInfoField::Software, std::string(100, 'v'));
    EXPECT_EQ(log->device("A")->software, std::string(64, 'v'));
}

// Sorting is by bytes, so `Z` (0x5A) comes before `h` (0x68), and equal names fall back to the id,
// which puts "0" before "2" although it was connected last. The device without a reading is left
// out.
TEST(EquipmentLog, WorkoutDevicesAreTheUsedOnesInNameByteOrder) {
    auto log = EquipmentLog::create();
    log->connected("1", std::string("Zwift Ride"), 1);
    log->connected("2", std::string("KICKR"), 1);
    log->connected("3", std::string("HRM"), 1);
    log->connected("4", std::string("Idle Sensor"), 1);  // only connected
    log->connected("5", std::string("hrm"), 1);          // lower case sorts after upper case
    log->connected("0", std::string("KICKR"), 1);        // same name: id order
    log->start_workout("w", WorkoutMode::Biking, 10);
    log->reading("1", EquipmentRole::Controls, 11);
    log->reading("2", EquipmentRole::Power, 11);
    log->reading("3", EquipmentRole::HeartRate, 11);
    log->reading("5", EquipmentRole::HeartRate, 11);
    log->reading("0", EquipmentRole::Cadence, 11);
    // Both lists are filled in step: the names show the sort order, and the ids show how the two
    // equal names were settled.
    std::vector<std::string> ids;
    std::vector<std::string> names;
    for (const auto& d : log->workout_devices()) {
        ids.push_back(d.id);
        names.push_back(d.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"HRM", "KICKR", "KICKR", "Zwift Ride", "hrm"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "0", "2", "1", "5"}));
    EXPECT_FALSE(log->device("missing").has_value());
    log->disconnected("missing", true, 12);  // looks only
    EXPECT_FALSE(log->device("missing").has_value());
}

}  // namespace
