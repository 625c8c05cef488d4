// Which discovered peripherals the scan lists.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/acceptance.hpp"

TEST(DeviceAccepted, ServicesNamesAndShowAll) {
    // `show_all` is the input that widens the list, and `listed` is the expected answer.
    struct Case {
        std::optional<std::string> name;
        std::vector<std::string> services;
        bool show_all;
        bool listed;
    };
    // A 16-bit service number in its long form is `0000`, the number and this tail. Rows with
    // other leading digits or another last digit check that the whole identifier is compared, not
    // just the four digits in the middle.
    const std::string base = "-0000-1000-8000-00805F9B34FB";
    // Either a known word in the name or one known service is enough. Words match in any letter
    // case and also inside a longer word, and services match in short or long form. `show_all`
    // drops both conditions but still asks for a name that has more than white space in it, so a
    // nameless device with unknown services stays hidden.
    const Case cases[] = {
        {"KICKR CORE 1A2B", {}, false, true},
        {"Wahoo TICKR X", {}, false, true},
        {"Sport Watch 2", {}, false, false},
        {"Sport Watch 2", {}, true, true},
        {std::nullopt, {"180d"}, false, true},
        {std::nullopt, {"0000180D-0000-1000-8000-00805f9b34fb"}, false, true},
        {std::nullopt, {"00000001-19ca-4651-86e5-fa29dcdd09d1"}, false, true},
        {std::nullopt, {"180A"}, true, false},  // Device Information alone; show-all needs a name
        {"   ", {}, true, false},
        {std::nullopt, {"0000FC82" + base}, false, true},
        {std::nullopt, {"1234FC82" + base}, false, false},
        {"Chest HRM 2", {}, false, true},
        {"Polaris", {}, false, true},
        {std::nullopt, {"1826", "1818", "1816", "1814", "FC82"}, false, true},
        {std::nullopt, {"1818"}, false, true},
        {std::nullopt, {"1816"}, false, true},
        {std::nullopt, {"1814"}, false, true},
        {std::nullopt, {"fc82"}, false, true},
        {std::nullopt, {" 1826 "}, false, true},               // trimmed
        {std::nullopt, {"0x1826", "18260", "182"}, true, false},  // other lengths never match
        {std::nullopt, {"0000180A" + base, "180A", ""}, false, false},
        {std::nullopt, {"00001826-0000-1000-8000-00805F9B34FC"}, false, false},  // not the base identifier
        {std::nullopt, {"00000002-19CA-4651-86E5-FA29DCDD09D1"}, false, false},
        {std::nullopt, {"180A", "180D"}, false, true},  // any listed service
        {"  Stryd  ", {}, false, true},
        {"\xC2\xA0stages\xC2\xA0", {}, false, true},
        {"\xC2\xA0\xE2\x80\x83", {}, true, false},  // Unicode white space only: no name
        {"Garmin Forerunner", {"180A"}, false, false},
        {"4iiii PRECISION", {}, false, true},
        {"ASSIOMA duo", {}, false, true},
        {"Jetblack Volt", {}, false, true},
        {"Bowflex C6", {}, false, true},
        {"IC Bike (Schwinn)", {}, false, true},
        {"Zwift RunPod", {}, false, true},
    };
    for (const auto& c : cases) {
        // The view points into the row's own string, which outlives the call. A missing name must
        // stay `nullopt`, which the table keeps apart from a blank one.
        const std::optional<std::string_view> name =
            c.name ? std::optional<std::string_view>(*c.name) : std::nullopt;
        EXPECT_EQ(device::device_accepted(name, c.services, c.show_all), c.listed)
            << (c.name ? *c.name : "(no name)") << " services " << c.services.size() << " show_all " << c.show_all;
    }
}

// Puts each word in the middle of a name, with no services and `show_all` off, so the word alone
// has to get the device listed. Removing a word from the matcher fails here, but a newly added one
// goes untested until it joins this array.
TEST(DeviceAccepted, EveryNameWordListsItsDevice) {
    const char* words[] = {"KICKR", "Wahoo", "TICKR", "Tacx", "Elite", "SUITO", "Direto", "Saris", "JetBlack", "Zwift",
                           "COROS", "Polar", "HRM",   "Stryd", "RunPod", "Assioma", "Stages", "4iiii", "Quarq",
                           "Wattbike", "Schwinn", "Bowflex"};
    for (const char* word : words) {
        const std::string name = std::string("x ") + word + " 1";
        EXPECT_TRUE(device::device_accepted(name, {}, false)) << name;
    }
}
