/*
 * Checks the JSON report on the devices used in a finished workout, mostly by comparing exact
 * text. Each test feeds an equipment log with connections, readings and control answers at given
 * seconds, ends the workout and then asks for the report. The log supplies the measured facts, the
 * verdicts add the athlete's opinion matched by device id, and the context adds details of the app
 * and the system. Without an ended workout and at least one device that had a role in it, there is
 * no report.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "equipment/equipment_log.hpp"

namespace {

using equipment::DeviceInfoField;
using equipment::EquipmentContext;
using equipment::EquipmentLog;
using equipment::EquipmentRole;
using equipment::EquipmentVerdict;
using recording::WorkoutMode;

// With no adapter given, its key is left out of the report altogether, unlike a device's missing
// details, which are written as null.
const EquipmentContext context{.app_version = "1.4.0", .os = "Debian GNU/Linux 12", .bluetooth_adapter = std::nullopt};

// A ride with a trainer (ERG writes, one drop), a heart-rate strap, a cadence sensor that never advertised a
// name, and a device that only connected.
std::shared_ptr<EquipmentLog> ridden_log() {
    auto log = EquipmentLog::create();
    // Starts the connect time, which runs to the first reading at 100 and not to the connection at
    // 10.5; that gives the 90000 ms in the report.
    log->connecting("B-TRAINER", std::string("KICKR CORE 1A2B"), 10.0);
    log->connected("B-TRAINER", std::nullopt, 10.5);
    log->services("B-TRAINER", {"00001826-0000-1000-8000-00805f9b34fb", "1818", "180A"});
    log->device_info("B-TRAINER", DeviceInfoField::Manufacturer, "Wahoo Fitness");
    log->device_info("B-TRAINER", DeviceInfoField::Model, "KICKR CORE");
    log->device_info("B-TRAINER", DeviceInfoField::Firmware, "4.2.1");
    // Connected with no request before it, so there is no starting point and its connect time is
    // reported as null.
    log->connected("A-HRM", std::string("HRM-Pro"), 50);
    log->services("A-HRM", {"180D"});
    // Gets no reading or control write, so it has no role and is absent from the report.
    log->connected("C-IDLE", std::string("Speed Sensor"), 60);

    log->start_workout("w-1", WorkoutMode::Biking, 100);
    log->reading("B-TRAINER", EquipmentRole::Power, 100.0);
    // The gap of 4.26 s since the previous reading is reported to one decimal, as 4.3.
    log->reading("B-TRAINER", EquipmentRole::Power, 104.26);
    log->reading("A-HRM", EquipmentRole::HeartRate, 101);
    // The first event for this id. A reading alone creates the entry, with an empty name and 0
    // connected seconds.
    log->reading("D-NONAME", EquipmentRole::Cadence, 102);
    log->control_sent("B-TRAINER", EquipmentRole::Erg, 200);
    // A refusal is counted but does not stop the response clock; the accepted answer at 200.35
    // does, 350 ms after the first write.
    log->control_response("B-TRAINER", false, 200.1);
    log->control_response("B-TRAINER", true, 200.35);
    // Eleven more writes, of which the last stays unanswered: 12 sent, 11 accepted and 1 refused
    // in total.
    for (int i = 1; i < 12; ++i) {
        log->control_sent("B-TRAINER", EquipmentRole::Erg, 200 + i);
        if (i < 11) log->control_response("B-TRAINER", true, 200.2 + i);
    }
    // The trainer was connected from the start at 100 to 250 and from 260 to the end at 400, so
    // 150 + 140 = 290 seconds and one drop.
    log->disconnected("B-TRAINER", true, 250);
    log->connected("B-TRAINER", std::nullopt, 260);
    log->end_workout(400);
    return log;
}

}  // namespace

TEST(DeviceReport, GoldenText) {
    // Verdicts are matched by id, whatever their order. The first one for a device counts, and one
    // for an unknown id leaves no trace in the report.
    const std::vector<EquipmentVerdict> verdicts = {
        {.id = "A-HRM", .worked = true, .note = "  fine\n"},
        {.id = "B-TRAINER", .worked = std::nullopt, .note = "dropped \"once\""},
        {.id = "A-HRM", .worked = false, .note = "the second verdict is ignored"},
        {.id = "Z-UNKNOWN", .worked = true, .note = "no such device"},
    };
    const EquipmentContext with_adapter{.app_version = " 1.4.0 (87)\n", .os = "Debian GNU/Linux 12 (bookworm)",
                                        .bluetooth_adapter = "hci0 Intel AX200"};
    // Key order is part of the expected text. The ids used in the log don't appear in it, and the
    // trainer's name has lost its serial-like last word. The nameless device is expected last,
    // although an empty name is the lowest in byte order.
    EXPECT_EQ(ridden_log()->report_json(verdicts, with_adapter),
              R"j({"workoutId":"w-1","workoutKind":"ride","workoutSeconds":300,"appVersion":"1.4.0 (87)",)j"
              R"j("os":"Debian GNU/Linux 12 (bookworm)","bluetoothAdapter":"hci0 Intel AX200","devices":[)j"
              R"({"name":"HRM-Pro","manufacturer":null,"model":null,"firmware":null,"hardware":null,"software":null,)"
              R"("services":["Heart Rate"],"roles":["heartRate"],"secondsConnected":300,"drops":0,)"
              R"("longestGapSeconds":0.0,"connectMs":null,"connectFailures":0,"controls":null,"worked":true,)"
              R"("note":"fine"},)"
              R"({"name":"KICKR CORE","manufacturer":"Wahoo Fitness","model":"KICKR CORE","firmware":"4.2.1",)"
              R"("hardware":null,"software":null,"services":["FTMS","Cycling Power","Device Information"],)"
              R"("roles":["power","erg"],"secondsConnected":290,"drops":1,"longestGapSeconds":4.3,)"
              R"("connectMs":90000,"connectFailures":0,)"
              R"("controls":{"sent":12,"accepted":11,"refused":1,"firstResponseMs":350},"worked":null,)"
              R"("note":"dropped \"once\""},)"
              R"({"name":"","manufacturer":null,"model":null,"firmware":null,"hardware":null,"software":null,)"
              R"("services":[],"roles":["cadence"],"secondsConnected":0,"drops":0,"longestGapSeconds":0.0,)"
              R"("connectMs":null,"connectFailures":0,"controls":null,"worked":null,"note":""}]})");
}

// The same log is asked before, during and after its workout, and only the last gives text. The
// second log did end a workout, but its device was merely connected.
TEST(DeviceReport, NothingToReportUntilAnEndedWorkoutUsedADevice) {
    auto log = EquipmentLog::create();
    EXPECT_EQ(log->report_json({}, context), std::nullopt);  // before any workout
    log->connected("A", std::string("HRM"), 1);
    log->start_workout("w", WorkoutMode::Running, 10);
    log->reading("A", EquipmentRole::HeartRate, 11);
    EXPECT_EQ(log->report_json({}, context), std::nullopt);  // still running
    log->end_workout(20);
    EXPECT_NE(log->report_json({}, context), std::nullopt);

    auto unused = EquipmentLog::create();
    unused->connected("A", std::string("HRM"), 1);
    unused->start_workout("w", WorkoutMode::Running, 10);
    unused->end_workout(20);
    EXPECT_EQ(unused->report_json({}, context), std::nullopt);  // no device served a role
}

// The length is rounded to the nearest second, 899.6 to 900 and 0.4 to 0, and held at 4294967295,
// the largest 32-bit value, for 1e12. A blank adapter is left out like a missing one, and a long
// one is cut to 64 characters.
TEST(DeviceReport, WorkoutKindSecondsAndContextCleaning) {
    struct Case {
        WorkoutMode mode;
        double start;
        double end;
        std::optional<std::string> adapter;
        std::string expected_head;
    };
    const std::string head = R"({"workoutId":"w","workoutKind":)";
    const std::vector<Case> cases = {
        {WorkoutMode::Biking, 1000.0, 1899.6, std::nullopt,
         head + R"("ride","workoutSeconds":900,"appVersion":"1.4.0","os":"Debian GNU/Linux 12","devices":[)"},
        {WorkoutMode::Running, 0, 0.4, std::string("  \t "),
         head + R"("run","workoutSeconds":0,"appVersion":"1.4.0","os":"Debian GNU/Linux 12","devices":[)"},
        {WorkoutMode::MockSwim, 0, 1e12, std::string(70, 'a'),
         head + R"("swim","workoutSeconds":4294967295,"appVersion":"1.4.0","os":"Debian GNU/Linux 12",)" +
             R"("bluetoothAdapter":")" + std::string(64, 'a') + R"(","devices":[)"},
    };
    for (const auto& c : cases) {
        auto log = EquipmentLog::create();
        log->start_workout("w", c.mode, c.start);
        // Needed for a report to exist at all; a reading at the very moment of the start already
        // counts.
        log->reading("A", EquipmentRole::HeartRate, c.start);
        log->end_workout(c.end);
        EquipmentContext with_adapter = context;
        with_adapter.bluetooth_adapter = c.adapter;
        const auto text = log->report_json({}, with_adapter);
        ASSERT_TRUE(text.has_value());
        // Compares only as much text as the expected head has, which leaves the devices out of
        // this check.
        EXPECT_EQ(text->substr(0, c.expected_head.size()), c.expected_head);
    }
}

// Control characters are removed and not replaced by a space, so a tab joins its neighbours. The
// limit of 200 applies after that: the leading control and space don't use any of it up.
TEST(DeviceReport, VerdictNotesAreCleanedAndCut) {
    struct Case {
        std::string note;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"\x01 " + std::string(250, 'n') + " ", std::string(200, 'n')},
        {"\n", ""},
        {"tab\tinside\x7F", "tabinside"},
    };
    for (const auto& c : cases) {
        auto log = EquipmentLog::create();
        log->start_workout("w", WorkoutMode::Running, 0);
        log->reading("A", EquipmentRole::Footpod, 1);
        log->end_workout(2);
        const auto text = log->report_json({{.id = "A", .worked = false, .note = c.note}}, context);
        ASSERT_TRUE(text.has_value());
        // The closing quote and brackets are part of the search, so a note with anything left over
        // fails; without them the empty note would match any text. A note that cleans down to
        // nothing is still written, as an empty string.
        EXPECT_NE(text->find(R"("worked":false,"note":")" + c.written + "\"}]}"), std::string::npos) << *text;
    }
}
