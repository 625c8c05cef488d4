// The entry point of the extra panels' view tests: the web engine is set up before the application object, as
// the application does, because the web page panel's view needs the window's graphics context shared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <cstring>
#include <memory>

#include "support/test_display.hpp"

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<QGuiApplication> app;
    if (!listing) {
        useTheDisplayCtestReserved();
        QtWebEngineQuick::initialize();
        app = std::make_unique<QGuiApplication>(argc, argv);
        putTheDisplayPointerInTheCorner();
    }
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
