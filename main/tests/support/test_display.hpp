#pragma once
// The X display a window test runs on. Under ctest each window test is given a display of its own
// (cmake/TestDisplays.cmake): the keyboard, the pointer and the stacking of windows on it are the test's alone.
#include <cstdio>
#include <cstdlib>
#include <string>

// Points DISPLAY at the display ctest reserved for this process, before the application object connects to it;
// the programs the test starts (the real application among them) inherit it. Outside ctest, or given
// "inherited", DISPLAY stays as it is. Ends the process with a reason when X is to be used and there is no display.
inline void useTheDisplayCtestReserved() {
    const char* groups = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    for (int group = 0; groups && group < std::atoi(groups); ++group) {
        const std::string name = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* type = std::getenv(name.c_str());
        if (!type || std::string(type) != "displays") continue;
        const char* given = std::getenv((name + "_DISPLAYS").c_str());  // "id:<number>,slots:1"
        const std::string reservation = given ? given : "";
        if (reservation.rfind("id:", 0) != 0) {
            std::fprintf(stderr, "ctest reserved a display in a form this test does not know: %s\n",
                         reservation.c_str());
            std::exit(2);
        }
        const std::string id = reservation.substr(3, reservation.find(',') - 3);
        if (id != "inherited") setenv("DISPLAY", (":" + id).c_str(), 1);
        break;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool onX = !platform || !*platform || std::string(platform).rfind("xcb", 0) == 0;
    const char* display = std::getenv("DISPLAY");
    if (onX && (!display || !*display)) {
        std::fprintf(stderr, "These window tests need an X display: run them in scripts/test-env (which gives each "
                             "one a display of its own), or set DISPLAY.\n");
        std::exit(2);
    }
}
