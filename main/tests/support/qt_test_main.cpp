// The entry point of every application test program: a Qt application object for the event loop, timers,
// sockets and D-Bus, then GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef PEDALWICK_TEST_GUI
#include <QGuiApplication>

#include "support/test_display.hpp"
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    // Listing the tests (at build time, maybe without a display) needs no application object.
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<TestApplication> app;
    if (!listing) {
#ifdef PEDALWICK_TEST_GUI
        useTheDisplayCtestReserved();
#endif
        app = std::make_unique<TestApplication>(argc, argv);
#ifdef PEDALWICK_TEST_GUI
        putTheDisplayPointerInTheCorner();
#endif
    }
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
