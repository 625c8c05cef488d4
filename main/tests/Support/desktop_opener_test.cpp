// Opening an address with the desktop's opener, played by a stand-in xdg-open on PATH: its status says whether
// the address was opened, a missing opener refuses, one that keeps running has opened once its patience runs
// out, and the address reaches it as one argument, untouched by any shell.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "Support/Clock.hpp"
#include "Support/DesktopOpener.hpp"
#include "Support/Scheduler.hpp"
#include "support/http_peer.hpp"

namespace {

class DesktopOpenerTest : public ::testing::Test {
protected:
    DesktopOpenerTest() : savedPath_(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(folder_.path())); }
    ~DesktopOpenerTest() override { qputenv("PATH", savedPath_); }

    // The stand-in opener: writes each argument it got on a line of its own, then runs `then`.
    void standIn(const QByteArray& then) {
        QFile script(folder_.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                     QFile::encodeName(folder_.filePath(QStringLiteral("arguments"))) + "'; done\n" + then + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray arguments() {
        QFile file(folder_.filePath(QStringLiteral("arguments")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opens `url` and waits for the answer (the patience never runs out on its own: time is virtual).
    std::optional<bool> open(const QUrl& url) {
        std::optional<bool> opened;
        openWithDesktop(url, [&](bool answer) { opened = answer; }, scheduler);
        spinUntil([&] { return opened.has_value(); }, 10'000);
        return opened;
    }

    QTemporaryDir folder_;
    ManualClock clock;
    ManualScheduler scheduler{clock};

private:
    QByteArray savedPath_;
};

TEST_F(DesktopOpenerTest, TheOpenersStatusSaysWhetherTheAddressWasOpened) {
    const QUrl page(QStringLiteral("https://example.com/a?b=1&c=$(touch x);d 'e'"));
    standIn("exit 0");
    EXPECT_EQ(open(page), true);
    EXPECT_EQ(arguments(), page.toString(QUrl::FullyEncoded).toUtf8() + '\n');
    EXPECT_FALSE(QFile::exists(folder_.filePath(QStringLiteral("x"))));

    standIn("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3");
    EXPECT_EQ(open(page), false);
    standIn("kill -9 $$");
    EXPECT_EQ(open(page), false);
}

TEST_F(DesktopOpenerTest, WithoutAnOpenerNothingOpens) {
    EXPECT_EQ(open(QUrl(QStringLiteral("https://example.com/"))), false);
}

TEST_F(DesktopOpenerTest, AnOpenerStillRunningAfterItsPatienceHasOpened) {
    standIn("exec /usr/bin/sleep 30");
    std::optional<bool> opened;
    openWithDesktop(QUrl(QStringLiteral("https://example.com/")), [&](bool answer) { opened = answer; }, scheduler);
    spinUntil([] { return false; }, 300);
    EXPECT_FALSE(opened.has_value());
    scheduler.advance(openerPatienceSeconds);
    EXPECT_EQ(opened, true);
}

TEST(CouldNotOpen, NamesTheAddressAndAMailAddressWithoutItsMessage) {
    EXPECT_EQ(couldNotOpen(QUrl(QStringLiteral("https://pedalwick.app/changes/#v2.0"))),
              QStringLiteral("Could not open https://pedalwick.app/changes/#v2.0"));
    EXPECT_EQ(couldNotOpen(QUrl(QStringLiteral("mailto:feedback@pedalwick.app?subject=Hi&body=Long%20text"))),
              QStringLiteral("Could not open mailto:feedback@pedalwick.app"));
}

}  // namespace
