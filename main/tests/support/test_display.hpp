#pragma once
// The X display a window test runs on. Under ctest each window test is given a display of its own
// (cmake/TestDisplays.cmake): the keyboard, the pointer and the stacking of windows on it are the test's alone.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test_display {

// The display number ctest reserved for this process ("inherited": the display the run was started on); empty
// outside ctest or when ctest handed out no display.
inline std::string reserved() {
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
        return reservation.substr(3, reservation.find(',') - 3);
    }
    return {};
}

// Another ctest run in the same test environment hands out the same displays, so a display of the pool is taken
// by a lock on its file beside the pool's specification, held until the process ends: the one ctest reserved if
// it is free, else any free one, else the reserved one once its test has ended.
inline std::string taken(const std::string& number) {
    const char* pool = std::getenv("PEDALWICK_TEST_DISPLAY_POOL");
    if (!pool) return number;
    const std::filesystem::path folder = std::filesystem::path(pool).parent_path();
    std::vector<std::string> candidates{number};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".lock" && entry.path().stem() != number)
            candidates.push_back(entry.path().stem().string());
    }
    for (const bool wait : {false, true}) {
        for (const std::string& candidate : candidates) {
            const std::string lock = (folder / (candidate + ".lock")).string();
            const int file = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0) continue;
            if (::flock(file, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return candidate;  // the lock lives on with the process
            ::close(file);
            if (wait) break;
        }
    }
    std::fprintf(stderr, "No display of the test environment's pool could be taken (%s)\n", folder.c_str());
    std::exit(2);
}

}  // namespace test_display

// Points DISPLAY at the display ctest reserved for this process, before the application object connects to it;
// the programs the test starts (the real application among them) inherit it. Outside ctest, or given
// "inherited", DISPLAY stays as it is. Ends the process with a reason when X is to be used and there is no display.
inline void useTheDisplayCtestReserved() {
    const std::string number = test_display::reserved();
    if (!number.empty() && number != "inherited")
        setenv("DISPLAY", (":" + test_display::taken(number)).c_str(), 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool onX = !platform || !*platform || std::string(platform).rfind("xcb", 0) == 0;
    const char* display = std::getenv("DISPLAY");
    if (onX && (!display || !*display)) {
        std::fprintf(stderr, "These window tests need an X display: run them in scripts/test-env (which gives each "
                             "one a display of its own), or set DISPLAY.\n");
        std::exit(2);
    }
}

// The display's pointer, wherever the test before left it (a new display puts it in the middle of the screen, where
// the windows open), goes to the screen's far corner before any window opens: else the X server reports it
// entering a window that opens under it, and the views take that for a hover of their own.
inline void putTheDisplayPointerInTheCorner() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) QCursor::setPos(screen, screen->geometry().bottomRight());
}
