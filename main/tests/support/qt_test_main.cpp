// The entry point of every application test program: a Qt application object for the event loop, timers,
// sockets and D-Bus, then GoogleTest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef PEDALWICK_TEST_GUI
#include <QGuiApplication>
#include <QWindow>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <cstring>
#include <memory>

namespace {

#ifdef PEDALWICK_TEST_GUI
// A program run without the keyboard-focus lock (its tests' environment says so) fails a test in which one of its
// windows becomes the active one: that window would take the keyboard from a test beside it that holds the lock.
void refuseTheKeyboard(QGuiApplication& app) {
    if (qEnvironmentVariableIsEmpty("PEDALWICK_TEST_WITHOUT_KEYBOARD")) return;
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [](QWindow* window) {
        if (window) ADD_FAILURE() << "a window became the active one, so this test takes the keyboard: its area needs "
                                     "the keyboard-focus lock";
    });
}
#endif

}  // namespace

int main(int argc, char** argv) {
    // Listing the tests (at build time, maybe without a display) needs no application object.
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<TestApplication> app;
    if (!listing) app = std::make_unique<TestApplication>(argc, argv);
#ifdef PEDALWICK_TEST_GUI
    if (app) refuseTheKeyboard(*app);
#endif
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
