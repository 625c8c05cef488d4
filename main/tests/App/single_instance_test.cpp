/*
 * Checks that one instance per folder holds the claim and that later launches pass their arguments
 * to it through a socket. Both launches are SingleInstance objects in one process, so the
 * receiving side acts only while the test turns the event loop.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "App/SingleInstance.hpp"

namespace {

// Processes events in slices of up to 20 ms until `done` holds, and asks once more at the end, so
// a condition met by the last slice still counts.
template <typename Done>
bool waitFor(Done done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(SingleInstanceTest, ASecondLaunchHandsItsArgumentsToTheFirst) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim({}));
    std::vector<QStringList> received;
    QObject::connect(&first, &SingleInstance::argumentsReceived, [&](const QStringList& args) { received.push_back(args); });

    // The later launch is a second object in this process: its message waits in the socket until the first
    // one's event loop runs.
    SingleInstance second(folder.path());
    EXPECT_FALSE(second.claim({QStringLiteral("pedalwick://oauth-callback?code=1"), QStringLiteral("two words")}));
    EXPECT_TRUE(second.handedOver());
    ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
    EXPECT_EQ(received[0], (QStringList{QStringLiteral("pedalwick://oauth-callback?code=1"), QStringLiteral("two words")}));
}

TEST(SingleInstanceTest, ALockAndSocketLeftByADeadProcessAreTakenOver) {
    QTemporaryDir folder;
    {
        QFile stale(folder.filePath(QStringLiteral("pedalwick.lock")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // The layout QLockFile uses: process id, application name, host name. The host has to be
        // this one, as a process id can only be looked up on its own machine.
        stale.write("999999\n" + QCoreApplication::applicationName().toUtf8() + "\n" +
                    QSysInfo::machineHostName().toUtf8() + "\n");
        // A plain file at the socket's path: it exists, but nobody listens there.
        QFile socket(folder.filePath(QStringLiteral("pedalwick.socket")));
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(folder.path());
    ASSERT_TRUE(instance.claim({}));
    bool received = false;
    QObject::connect(&instance, &SingleInstance::argumentsReceived, [&] { received = true; });
    SingleInstance later(folder.path());
    EXPECT_FALSE(later.claim({QStringLiteral("x")}));
    EXPECT_TRUE(waitFor([&] { return received; }));
}

TEST(SingleInstanceTest, ARunningInstanceThatDoesNotListenIsReportedAsNotAnswering) {
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim({}));
    ASSERT_TRUE(QFile::remove(first.socketPath()));  // holds the lock, but nobody can reach it
    SingleInstance later(folder.path());
    EXPECT_FALSE(later.claim({QStringLiteral("x")}));
    // claim() returns false here as after a successful hand-over, so only handedOver() tells the
    // two apart.
    EXPECT_FALSE(later.handedOver());
}

}  // namespace
