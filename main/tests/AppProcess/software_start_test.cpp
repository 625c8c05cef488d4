// The real application without a GPU (Mesa told to render in software), with the web page panel open on a
// page served from 127.0.0.1: Qt Quick draws in software and no OpenGL driver is loaded (no llvmpipe, no
// LLVM), no warning is printed for the OpenGL context it withholds, and the web page still shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "Extras/ExtrasStore.hpp"
#include "Extras/WebPageStore.hpp"
#include "Onboarding/OnboardingFlow.hpp"
#include "Support/Settings.hpp"
#include "support/http_peer.hpp"

namespace {

constexpr int kLaunchMs = 30'000;
// The page's colour, unlike anything the application draws in a large area.
constexpr QRgb pageColour = 0xff20c0a0;

// Pixels on the whole screen within a small distance of `colour` (the scanlines darken every other row).
int pixelsLike(QRgb colour) {
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if (std::abs(qRed(row[x]) - qRed(colour)) < 48 && std::abs(qGreen(row[x]) - qGreen(colour)) < 48 &&
                std::abs(qBlue(row[x]) - qBlue(colour)) < 48) {
                ++count;
            }
        }
    }
    return count;
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SoftwareStartTest, WithoutAGpuNoOpenGlDriverIsLoadedAndTheWebPagePanelStillShowsItsPage) {
    HttpPeer pages;
    const QByteArray html = "<html><head><title>Colour</title></head><body style='margin:0;background:#20c0a0'>"
                            "<div style='height:2000px'></div></body></html>";
    pages.script(QList<PeerAnswer>(4, PeerAnswer{200, html, {{"Content-Type", "text/html"}}}));

    QTemporaryDir dir;
    const auto path = [&](const QString& relative) { return QDir(dir.path()).filePath(relative); };
    for (const char* sub : {"config", "state", "runtime"}) QDir(dir.path()).mkpath(QLatin1String(sub));
    QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        Settings settings(path(QStringLiteral("config/pedalwick.conf")));
        settings.set(ExtrasStore::key, QJsonDocument(QJsonArray{QStringLiteral("webPage")}).toJson(QJsonDocument::Compact));
        settings.set(WebPageStore::key, pages.url(QStringLiteral("/colour.html")).toString());
        settings.set(OnboardingFlow::completedKey, OnboardingFlow::version);  // no setup sheet over the panel
    }

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PEDALWICK_SIMULATE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    for (const char* chosen : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_XCB_GL_INTEGRATION", "PEDALWICK_START_WORKOUT"}) {
        env.remove(QLatin1String(chosen));
    }
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(PEDALWICK_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(kLaunchMs));

    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelsLike(pageColour) > 20'000; }, kLaunchMs))
        << "the web page panel never showed its page";
    ASSERT_FALSE(pages.requests().isEmpty());
    EXPECT_EQ(pages.requests().front().path, QByteArray("/colour.html"));

    const QString maps = readAll(QStringLiteral("/proc/%1/maps").arg(app.processId()));
    ASSERT_FALSE(maps.isEmpty());
    for (const char* driver : {"swrast_dri", "libGLX_mesa", "libLLVM"}) {
        EXPECT_FALSE(maps.contains(QLatin1String(driver))) << driver << " is loaded";
    }

    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(kLaunchMs));
    EXPECT_EQ(app.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(app.readAll());
    EXPECT_FALSE(said.contains(QStringLiteral("OpenGL context"))) << said.toStdString();

    const QStringList logs = QDir(path(QStringLiteral("state/pedalwick/logs"))).entryList({QStringLiteral("session-*.log")});
    ASSERT_EQ(logs.size(), 1);
    const QString log = readAll(path(QStringLiteral("state/pedalwick/logs/")) + logs.front());
    EXPECT_TRUE(log.contains(QStringLiteral("[app] No OpenGL: the web engine composites in software too"))) << log.toStdString();
}

}  // namespace
