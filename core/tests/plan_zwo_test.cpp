// Zwift workout files: small documents against the plan or message they give, and real files from the wild.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plan/workout_plan.hpp"
#include "plan/zwo_reader.hpp"
#include "support/log_capture.hpp"

using plan::PlanStep;
using plan::WorkoutPlan;

namespace {

// The blocks go in unescaped, so a test can pass broken markup. The default header supplies the
// name "Test" that the log test expects to read back.
std::string workout(const std::string& blocks, const std::string& header = "<name>Test</name>") {
    return "<workout_file>" + header + "<sportType>bike</sportType><workout>" + blocks + "</workout></workout_file>";
}

// A step as "name|start->end|seconds|erg|open" for compact comparisons.
std::string describe(const PlanStep& s) {
    // Default stream formatting drops trailing zeros, so 188.0 prints as "188" while 90.5 keeps
    // its fraction. The expected strings in the tables rely on this.
    std::ostringstream out;
    out << s.name.value_or("-") << "|" << s.start_value << "->" << s.end_value << "|" << s.duration << "|"
        << (s.erg ? "erg" : "free") << (s.open ? "|open" : "");
    return out.str();
}

// Either error is set and the other two members are empty, or error is empty and they describe the
// loaded plan.
struct Outcome {
    std::optional<std::string> error;
    std::string name;
    std::vector<std::string> steps;
};

// Takes the FTP before the fallback name, the reverse of from_zwo, because most tests vary the FTP
// and few care about the name.
Outcome load(const std::string& xml, std::optional<double> ftp = 250.0,
             std::optional<std::string_view> fallback = std::nullopt) {
    const auto result = WorkoutPlan::from_zwo(xml, fallback, ftp);
    // Must come before value() is touched, since a refused document has no plan to read the name
    // and steps from.
    if (!result.ok()) return {result.error().message(), {}, {}};
    Outcome out{std::nullopt, result.value()->name(), {}};
    for (const auto& step : result.value()->steps()) out.steps.push_back(describe(step));
    return out;
}

// A document that loads against expectation yields "(loaded)", which matches no expected message,
// so the comparison fails with readable text instead of reading an empty optional.
std::string error_of(const std::string& xml, std::optional<double> ftp = 250.0) {
    return load(xml, ftp).error.value_or("(loaded)");
}

using Steps = std::vector<std::string>;

}  // namespace

TEST(PlanZwo, BlocksBecomeSteps) {
    struct Case {
        const char* what;
        // Only the content of the workout element; the loop wraps it in a bike document.
        std::string blocks;
        // Powers in the file are fractions of this value, so it decides the watts in the expected
        // steps.
        double ftp;
        Steps expected;
    };
    // Watts are the fraction times the FTP, rounded to a whole number: 0.75 * 250 = 187.5 becomes
    // 188, and 0.502 * 250 = 125.5 becomes 126. Durations are not rounded, so 90.5 s survives. An
    // IntervalsT block becomes an On and an Off step per repeat, so Repeat="4" gives eight steps.
    // Attributes that a block does not use are not even parsed, which is why Cadence="x" and a bad
    // PowerLow beside a good Power do no harm.
    const Case cases[] = {
        {"steady state, 187.5 W rounds up", R"(<SteadyState Duration="600" Power="0.75"/>)", 250, {"-|188->188|600|erg"}},
        {"solid state, PowerLow when Power is absent", R"(<SolidState Duration="60" PowerLow="0.5"/>)", 200,
         {"-|100->100|60|erg"}},
        {"warm-up ramps from PowerLow to PowerHigh", R"(<Warmup Duration="300" PowerLow="0.5" PowerHigh="0.7"/>)", 200,
         {"Warm-up|100->140|300|erg"}},
        {"ramp", R"(<Ramp Duration="120" PowerLow="0.6" PowerHigh="0.9"/>)", 200, {"Ramp|120->180|120|erg"}},
        {"cool-down from PowerLow down to PowerHigh", R"(<Cooldown Duration="300" PowerLow="0.75" PowerHigh="0.5"/>)",
         200, {"Cool-down|150->100|300|erg"}},
        {"intervals unroll",
         R"(<IntervalsT Repeat="4" OnDuration="30" OffDuration="30" OnPower="1.2" OffPower="0.5"/>)", 300,
         {"On|360->360|30|erg", "Off|150->150|30|erg", "On|360->360|30|erg", "Off|150->150|30|erg",
          "On|360->360|30|erg", "Off|150->150|30|erg", "On|360->360|30|erg", "Off|150->150|30|erg"}},
        {"intervals with PowerOnLow and PowerOffLow",
         R"(<IntervalsT Repeat="1" OnDuration="20" OffDuration="40" PowerOnLow="1" PowerOffLow="0.4"/>)", 300,
         {"On|300->300|20|erg", "Off|120->120|40|erg"}},
        {"free ride and max effort are open", R"(<FreeRide Duration="600"/><MaxEffort Duration="30"/>)", 250,
         {"Free ride|0->0|600|free|open", "Max effort|0->0|30|free|open"}},
        {"attribute names in any letter case", R"(<SteadyState duration="60" POWER="0.5"/>)", 200, {"-|100->100|60|erg"}},
        {"attribute prefix ignored", R"(<SteadyState zwo:Duration="60" x:Power="0.5"/>)", 200, {"-|100->100|60|erg"}},
        {"value trimmed, fractions kept", R"(<SteadyState Duration=" 90.5 " Power="0.5"/>)", 200,
         {"-|100->100|90.5|erg"}},
        {"first of a repeated attribute wins", R"(<SteadyState Duration="60" Power="0.5" Power="abc"/>)", 200,
         {"-|100->100|60|erg"}},
        {"malformed attribute skipped", R"(<SteadyState Duration=45 Duration="60" Power="0.5"/>)", 200,
         {"-|100->100|60|erg"}},
        {"Power wins over a bad PowerLow", R"(<SteadyState Duration="60" Power="0.5" PowerLow="x"/>)", 200,
         {"-|100->100|60|erg"}},
        {"text events skipped in any case, children of blocks are blocks",
         R"(<SteadyState Duration="60" Power="0.5"><textevent timeoffset="5" message="Go"/><TextEvent/>)"
         R"(<TEXTEVENTS/><SteadyState Duration="30" Power="0.6"/></SteadyState>)",
         200, {"-|100->100|60|erg", "-|120->120|30|erg"}},
        {"text, comments and CDATA between blocks change nothing",
         "\n  <!-- warm -->\n  <FreeRide Duration=\"60\"/> text <![CDATA[<Foo/>]]>\n", 250,
         {"Free ride|0->0|60|free|open"}},
        {"cadence and other attributes are not read", R"(<SteadyState Duration="60" Power="0.5" Cadence="x" pace="0"/>)",
         200, {"-|100->100|60|erg"}},
        {"halves away from zero", R"(<SteadyState Duration="60" Power="0.502"/>)", 250, {"-|126->126|60|erg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = load(workout(c.blocks), c.ftp);
        // Reading the steps of a refused document would only compare an empty list, so the test
        // stops here and prints the message. This leaves the whole test, not just the current
        // case.
        ASSERT_FALSE(outcome.error) << *outcome.error;
        EXPECT_EQ(outcome.steps, c.expected);
    }
}

// When a document has several faults, the one met first while reading decides the message: an
// unknown block before a stray end tag gives the block message, and a stray end tag before the
// block gives the XML message. A document that ends without any block, even an empty text, gets
// the message about having no steps.
TEST(PlanZwo, Refusals) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        // A whole document, unlike the table above, because some cases damage the elements around
        // the blocks.
        std::string xml;
        // Empty means that no FTP is set. Zero, a negative number and NaN must end in the same
        // message as that.
        std::optional<double> ftp;
        // Compared in full, so the step number, the quoting and the column are part of what is
        // checked.
        const char* message;
    };
    // The length of this block matters to the XML cases: 14 characters of <workout_file>, 9 of
    // <workout> and 42 here put the next character at column 66. Editing it moves the columns
    // expected below.
    const std::string steady = R"(<SteadyState Duration="600" Power="0.75"/>)";
    // Within a block the power attributes are checked first, then the FTP, then the duration, and
    // several cases leave out two of these to fix that order. Step numbers are counted in two
    // ways. A block that cannot be read is numbered among the blocks, so <Foo> after a steady
    // block and an IntervalsT is step 3 whatever the Repeat. A value refused later is numbered
    // among the unrolled steps, so a FreeRide after three repeats is step 3 * 2 + 1 = 7.
    const Case cases[] = {
        {"no FTP", workout(steady), std::nullopt, "Set your FTP in the Workout menu to ride a .zwo plan"},
        {"FTP 0", workout(steady), 0.0, "Set your FTP in the Workout menu to ride a .zwo plan"},
        {"FTP negative", workout(steady), -200.0, "Set your FTP in the Workout menu to ride a .zwo plan"},
        {"FTP not a number", workout(steady), nan, "Set your FTP in the Workout menu to ride a .zwo plan"},
        {"missing power is reported before the FTP", workout(R"(<SteadyState Duration="60"/>)"), std::nullopt,
         "Step 1: needs PowerLow"},
        {"the FTP is needed before the duration", workout(R"(<SteadyState Power="0.5"/>)"), std::nullopt,
         "Set your FTP in the Workout menu to ride a .zwo plan"},
        {"missing duration", workout(R"(<SteadyState Power="0.5"/>)"), 200.0, "Step 1: needs Duration"},
        {"ramp without PowerHigh", workout(R"(<Warmup Duration="60" PowerLow="0.5"/>)"), 200.0,
         "Step 1: needs PowerHigh"},
        {"intervals without any on power",
         workout(R"(<IntervalsT Repeat="2" OnDuration="30" OffDuration="30" OffPower="0.5"/>)"), 200.0,
         "Step 1: needs PowerOnLow"},
        {"intervals without off power",
         workout(R"(<IntervalsT Repeat="2" OnDuration="30" OffDuration="30" OnPower="1"/>)"), 200.0,
         "Step 1: needs PowerOffLow"},
        {"intervals without Repeat", workout(R"(<IntervalsT OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/>)"),
         200.0, "Step 1: needs Repeat"},
        {"intervals: FTP needed before OffDuration",
         workout(R"(<IntervalsT Repeat="2" OnDuration="30" OnPower="1" OffPower="0.5"/>)"), std::nullopt,
         "Set your FTP in the Workout menu to ride a .zwo plan"},
        {"fractional Repeat", workout(R"(<IntervalsT Repeat="2.5" OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/>)"),
         200.0, "Step 1: Repeat must be a whole number"},
        {"infinite Repeat", workout(R"(<IntervalsT Repeat="inf" OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/>)"),
         200.0, "Step 1: Repeat must be a whole number"},
        {"Repeat not a number", workout(R"(<IntervalsT Repeat="NaN" OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/>)"),
         200.0, "Step 1: Repeat must be a whole number"},
        {"a bad attribute before a fractional Repeat",
         workout(R"(<IntervalsT Repeat="2.5" OnDuration="x" OffDuration="30" OnPower="1" OffPower="0.5"/>)"), 200.0,
         "Step 1: OnDuration=\"x\" is not a number"},
        {"Repeat 0", workout(R"(<IntervalsT Repeat="0" OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/>)"),
         200.0, "Step 1: \"repeat\" must be greater than 0"},
        {"huge Repeat meets the step cap",
         workout(R"(<IntervalsT Repeat="1e300" OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/>)"), 200.0,
         "Step 10001: a plan can have at most 10000 steps"},
        {"element names match exactly", workout(R"(<steadystate Duration="60" Power="0.5"/>)"), 200.0,
         "Step 1: <steadystate> isn't supported in .zwo files"},
        {"unknown element counted among blocks",
         workout(steady + R"(<IntervalsT Repeat="3" OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/><zwo:Foo/>)"),
         200.0, "Step 3: <Foo> isn't supported in .zwo files"},
        {"a nested workout is a block", workout("<workout/>"), 200.0, "Step 1: <workout> isn't supported in .zwo files"},
        {"not a number, shown as written", workout(R"(<SteadyState Duration="60" power=" abc "/>)"), 200.0,
         "Step 1: Power=\" abc \" is not a number"},
        {"references in attributes are not expanded", workout(R"(<SteadyState Duration="60" Power="0&#46;5"/>)"), 200.0,
         "Step 1: Power=\"0&#46;5\" is not a number"},
        {"empty value", workout(R"(<FreeRide Duration=""/>)"), 200.0, "Step 1: Duration=\"\" is not a number"},
        {"power above 2000 W", workout(R"(<SteadyState Duration="60" Power="8.0"/>)"), 300.0,
         "Step 1: 2400 W is outside 0…2000 W"},
        {"power not a number ends in the watts message", workout(R"(<SteadyState Duration="60" Power="nan"/>)"), 300.0,
         "Step 1: 0 W is outside 0…2000 W"},
        {"negative power rounds away from zero", workout(R"(<SteadyState Duration="60" Power="-0.002"/>)"), 250.0,
         "Step 1: -1 W is outside 0…2000 W"},
        {"endless duration", workout(R"(<FreeRide Duration="inf"/>)"), 250.0, "Step 1: \"seconds\" must be a finite number"},
        {"duration not a number", workout(R"(<FreeRide Duration="nan"/>)"), 250.0, "Step 1: \"seconds\" must be greater than 0"},
        {"duration 0 counted by flattened position",
         workout(R"(<IntervalsT Repeat="3" OnDuration="30" OffDuration="30" OnPower="1" OffPower="0.5"/><FreeRide Duration="0"/>)"),
         250.0, "Step 7: \"seconds\" must be greater than 0"},
        {"run workout", "<workout_file><sportType>run</sportType><workout>" + steady + "</workout></workout_file>", 250.0,
         "Only bike .zwo files are supported"},
        {"empty sport type text", "<workout_file><sportType> </sportType><workout>" + steady + "</workout></workout_file>",
         250.0, "Only bike .zwo files are supported"},
        {"empty workout", workout(""), 250.0, "The .zwo file has no workout steps"},
        {"empty workout element", "<workout_file><workout/></workout_file>", 250.0, "The .zwo file has no workout steps"},
        {"no workout element", "<workout_file><name>x</name></workout_file>", 250.0, "The .zwo file has no workout steps"},
        {"only text events", workout("<textevent/>"), 250.0, "The .zwo file has no workout steps"},
        {"empty text", "", 250.0, "The .zwo file has no workout steps"},
        {"mismatched end tag", "<workout_file><workout>" + steady + "</workout_file>", 250.0,
         "Not a Zwift workout file: expected </workout>, found </workout_file> at line 1, column 66"},
        {"truncated file", "<workout_file><workout>" + steady, 250.0,
         "Not a Zwift workout file: <workout> is not closed at line 1, column 66"},
        {"block fault before a later XML fault", workout(R"(<Foo/>)") + "</oops>", 250.0,
         "Step 1: <Foo> isn't supported in .zwo files"},
        {"XML fault before a later block fault", "<workout_file></x><workout><Foo/></workout></workout_file>", 250.0,
         "Not a Zwift workout file: expected </workout_file>, found </x> at line 1, column 15"},
        {"sport type fault before a later block fault",
         "<workout_file><sportType>run</sportType><workout><Foo/></workout></workout_file>", 250.0,
         "Only bike .zwo files are supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Some number cases look odd but are deliberate expectations. A Repeat of 1e300 is a whole
        // number, so it passes that check and stops at the step cap with step 10001. A NaN power
        // is shown as 0 W in the range message. A power of -0.002 at 250 W is -0.5 W, which rounds
        // to -1 and is refused, where rounding to zero would have let it through.
        EXPECT_EQ(error_of(c.xml, c.ftp), c.message);
    }
}

// A sport type is optional: most of these documents have none and still load. One that is present
// must say bike, in any letter case and with spaces around it.
TEST(PlanZwo, NameAndSportTypeTexts) {
    // A complete workout element this time, so that the head can be placed before it inside the
    // root.
    const std::string steady = R"(<workout><FreeRide Duration="60"/></workout>)";
    struct Case {
        const char* what;
        std::string head;
        // The name to use when the document gives none that is usable; with no fallback either,
        // the plan is called "Workout".
        std::optional<std::string_view> fallback;
        const char* name;
    };
    // A name counts only if something is left after expanding references and trimming, so a blank
    // one neither hides the fallback nor replaces an earlier name. The bytes E2 80 94 are the
    // UTF-8 form of the character &#x2014;, and EF BF BD is the replacement character put in for
    // the lone byte E9. In the last case the line break inside the workout would count as a blank
    // sport type, and be refused, if it were credited to the enclosing sportType.
    const Case cases[] = {
        {"name trimmed, references expanded", "<name>\n  Tempo &amp; Sprints &#x2014; 1 \n</name>", "f.zwo",
         "Tempo & Sprints \xE2\x80\x94 1"},
        {"no name: the fallback", "", "f.zwo", "f.zwo"},
        {"no name, no fallback", "", std::nullopt, "Workout"},
        {"empty name ignored", "<name></name>", "f.zwo", "f.zwo"},
        {"blank name ignored", "<name>  </name>", "f.zwo", "f.zwo"},
        {"name that cannot be expanded counts as empty", "<name>&bogus; ride</name>", "f.zwo", "f.zwo"},
        {"a later name replaces an earlier one", "<name>A</name><name>B</name>", "f.zwo", "B"},
        {"a later empty name keeps the earlier one", "<name>A</name><name> </name>", "f.zwo", "A"},
        {"prefixed name", "<z:name>Zed</z:name>", "f.zwo", "Zed"},
        {"only the first text of a name", "<name>A<!-- c -->B</name>", "f.zwo", "A"},
        {"CDATA is no text event", "<name><![CDATA[X]]></name>", "f.zwo", "f.zwo"},
        {"the <n> quirk of some files", "<n>Sweet Spot</n>", "Sweet_Spot.zwo", "Sweet_Spot.zwo"},
        {"an entity from the document type is never expanded",
         "<!DOCTYPE workout_file [<!ENTITY n \"Evil\">]>", "f.zwo", "f.zwo"},
        {"invalid UTF-8 replaced", "<name>Caf\xE9</name>", "f.zwo", "Caf\xEF\xBF\xBD"},
        {"sport type in another case", "<sportType> Bike </sportType><name>S</name>", "f.zwo", "S"},
        {"text inside the workout is never a sport type", "<sportType><workout>\n<FreeRide Duration=\"60\"/></workout></sportType><name>W</name>", "f.zwo",
         "W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string xml = "<workout_file>" + c.head + steady + "</workout_file>";
        // A document type declaration has to stand before the root element, so this case cannot
        // use the common layout. The name is then nothing but a reference to the declared entity;
        // since that is not expanded, the name counts as empty and the fallback is used.
        if (std::string_view(c.head).starts_with("<!DOCTYPE")) {
            xml = c.head + "<workout_file><name>&n;</name>" + steady + "</workout_file>";
        }
        const auto outcome = load(xml, 250.0, c.fallback);
        ASSERT_FALSE(outcome.error) << *outcome.error;
        EXPECT_EQ(outcome.name, c.name);
    }
}

TEST(PlanZwo, DeclarationByteOrderMarkAndNamespaces) {
    // The bytes EF BB BF are the UTF-8 byte order mark and have to come first, ahead of the XML
    // declaration. Each element carries the z prefix, so the document loads only if names are
    // matched without it.
    const std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- exported -->\n"
                            "<z:workout_file xmlns:z=\"urn:x\"><z:name>N</z:name><z:workout>"
                            "<z:SteadyState Duration=\"60\" Power=\"0.5\"/></z:workout></z:workout_file>";
    const auto outcome = load(xml, 200.0);
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.name, "N");
    // The step is the same as for an unprefixed block: 0.5 * 200 = 100 W.
    EXPECT_EQ(outcome.steps, (Steps{"-|100->100|60|erg"}));
}

TEST(PlanZwo, LogsTheOutcome) {
    // Has to exist before the loads, and has to let Info through, because the success line is
    // logged at that level.
    testing_support::LogCapture capture(logging::LogLevel::Info);
    // The durations add up to 630.4 s, which the log line shows as 630. The results of both loads
    // are dropped, as only the records matter here.
    load(workout(R"(<SteadyState Duration="600" Power="0.75"/><FreeRide Duration="30.4"/>)"), 250.0);
    load(workout(R"(<Foo/>)"), 250.0);
    const auto records = capture.records();
    // One record per load, so neither outcome may log a second line. The size is asserted because
    // the records are indexed next.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, logging::LogLevel::Info);
    EXPECT_EQ(records[0].target, "plan");
    EXPECT_EQ(records[0].message, "Loaded .zwo plan \"Test\": 2 steps, 630 s");
    // A refusal is a warning, and its text is the same message the caller receives, with a prefix.
    EXPECT_EQ(records[1].level, logging::LogLevel::Warn);
    EXPECT_EQ(records[1].message, "Rejected .zwo plan: Step 1: <Foo> isn't supported in .zwo files");
}

TEST(PlanZwo, RealWorkoutFilesLoad) {
    const std::filesystem::path folder = std::filesystem::path(PEDALWICK_FIXTURES_DIR) / "zwo";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The comparison is case-sensitive; other files in the folder are skipped and do not count
        // towards the total below.
        if (entry.path().extension() != ".zwo") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        // Binary mode keeps line endings and any byte order mark as they are on disk, so the
        // reader gets the real bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string stem = entry.path().stem().string();
        const auto result = WorkoutPlan::from_zwo(xml, stem, 250.0);
        // Also protects the dereference below: a refused file has no plan.
        ASSERT_TRUE(result.ok()) << result.error().message();
        const auto& loaded = *result.value();
        EXPECT_FALSE(loaded.name().empty());
        EXPECT_FALSE(loaded.steps().empty());
        EXPECT_GT(loaded.total_duration(), 0.0);
        // Without an FTP every one of them is refused with the FTP message, never anything worse.
        const auto without_ftp = WorkoutPlan::from_zwo(xml, stem, std::nullopt);
        ASSERT_FALSE(without_ftp.ok());
        EXPECT_EQ(without_ftp.error().message(), "Set your FTP in the Workout menu to ride a .zwo plan");
    }
    // Without this count an empty folder would pass, since the loop would check nothing. Adding or
    // removing a .zwo fixture means changing the number.
    EXPECT_EQ(files, 20);
}

TEST(PlanZwo, RealWorkoutFileStepByStep) {
    // A file that cannot be opened leaves xml empty, which is refused for having no steps, so the
    // assertion on the error catches that too.
    std::ifstream in(std::filesystem::path(PEDALWICK_FIXTURES_DIR) / "zwo" / "Sweet_Spot_25min.zwo", std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto outcome = load(xml, 250.0, "Sweet_Spot_25min");
    ASSERT_FALSE(outcome.error) << *outcome.error;
    // Spaces, where the fallback passed above has underscores, show that the name came from the
    // document.
    EXPECT_EQ(outcome.name, "Sweet Spot 25min");
    // At an FTP of 250 the warm-up from 125 to 175 W runs from 0.5 to 0.7, and 225 W is 0.9.
    EXPECT_EQ(outcome.steps, (Steps{"Warm-up|125->175|300|erg", "-|225->225|480|erg", "-|138->138|180|erg",
                                    "-|225->225|480|erg", "Cool-down|175->125|300|erg"}));
}

TEST(PlanZwoBlock, NumberReadsTheFirstMatchingAttribute) {
    // The block is built from raw attribute text; the 4 is the step number used in its messages.
    // Prefix and letter case are ignored in matching, so a:power comes first for "Power" and the
    // "x" after it is not looked at. The bare word bad has no value and is skipped without losing
    // the duration behind it.
    const plan::zwo::Block block(R"( a:power="0.5" Power="x" bad duration=" 12 ")", 4);
    EXPECT_EQ(block.number("Power").value(), std::optional<double>(0.5));
    EXPECT_EQ(block.number("DURATION").value(), std::optional<double>(12));
    // An absent attribute is a success holding no number, not an error, which leaves the caller to
    // decide whether it was required.
    EXPECT_EQ(block.number("Cadence").value(), std::nullopt);
    const plan::zwo::Block bad(R"( Power="1,5")", 4);
    ASSERT_FALSE(bad.number("power").ok());
    // The message spells the attribute as the caller asked for it, power, and not as the file has
    // it, Power. The value must be a number as a whole: "1,5" is refused rather than read as 1.
    EXPECT_EQ(bad.number("power").error(), "Step 4: power=\"1,5\" is not a number");
}
