#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include "App/Inhibitor.hpp"
#include "App/KeepAwake.hpp"
#include "support/log_capture.hpp"

namespace {

// Every call a fake service received, as text ("Inhibit(...)"), in order.
struct CallLog {
    std::mutex lock;
    QStringList calls;
    void add(const QString& call) {
        std::lock_guard guard(lock);
        calls << call;
    }
    QStringList all() {
        std::lock_guard guard(lock);
        return calls;
    }
};

class FakeRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    FakeRequest(CallLog& log, QObject* parent) : QObject(parent), log_(log) {}
public slots:
    Q_SCRIPTABLE void Close() { log_.add(QStringLiteral("Close")); }
private:
    CallLog& log_;
};

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    FakePortal(CallLog& log, QDBusConnection bus) : log_(log), bus_(bus), request_(new FakeRequest(log, this)) {}
public slots:
    Q_SCRIPTABLE QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        log_.add(QStringLiteral("Inhibit(%1,%2,%3)").arg(window).arg(flags).arg(options.value(QStringLiteral("reason")).toString()));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/1/t%1").arg(++count_);
        bus_.registerObject(path, request_, QDBusConnection::ExportScriptableSlots);
        return QDBusObjectPath(path);
    }
private:
    CallLog& log_;
    QDBusConnection bus_;
    FakeRequest* request_;  // a child, so it lives in the portal's thread
    int count_ = 0;
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(CallLog& log) : log_(log) {}
public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason) {
        log_.add(QStringLiteral("Inhibit(%1,%2)").arg(application, reason));
        return 4242;
    }
    Q_SCRIPTABLE void UnInhibit(uint cookie) { log_.add(QStringLiteral("UnInhibit(%1)").arg(cookie)); }
private:
    CallLog& log_;
};

class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit FakeLogind(CallLog& log) : log_(log) {}
    ~FakeLogind() override {
        if (writeEnd >= 0) ::close(writeEnd);
    }
    int writeEnd = -1;  // the inhibition lasts while the caller holds the pipe's read end
public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                                 const QString& mode) {
        log_.add(QStringLiteral("Inhibit(%1,%2,%3,%4)").arg(what, who, why, mode));
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return {};
        writeEnd = ends[1];
        QDBusUnixFileDescriptor handed(ends[0]);  // a copy travels to the caller
        ::close(ends[0]);
        return handed;
    }
private:
    CallLog& log_;
};

// A private D-Bus daemon with no activatable services, so only the fakes answer; each test has its own, and
// tests running side by side cannot meet on it.
struct PrivateBus {
    QTemporaryDir dir;
    QProcess daemon;
    QString address;

    PrivateBus() {
        const QString config = dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)").arg(dir.path()).toUtf8());
        file.close();
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        if (daemon.waitForReadyRead(5000)) address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon.terminate();
        daemon.waitForFinished(2000);
    }
};

// The fake services live on their own connection and thread, so that the inhibitor's blocking calls on the
// test's thread are answered.
struct FakeDesktop {
    CallLog log;
    QThread thread;
    QDBusConnection bus;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<FakeScreenSaver> screenSaver;
    std::unique_ptr<FakeLogind> logind;

    explicit FakeDesktop(const QString& address) : bus(QDBusConnection::connectToBus(address, QStringLiteral("fakes"))) {
        thread.start();
    }
    ~FakeDesktop() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fakes"));
        thread.quit();
        thread.wait();
    }
    template <typename Fake>
    void offer(Fake& fake, const QString& service, const QString& path) {
        fake.moveToThread(&thread);
        ASSERT_TRUE(bus.registerObject(path, &fake, QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(bus.registerService(service)) << service.toStdString();
    }
    void offerPortal() {
        portal = std::make_unique<FakePortal>(log, bus);
        offer(*portal, QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"));
    }
    void offerScreenSaver() {
        screenSaver = std::make_unique<FakeScreenSaver>(log);
        offer(*screenSaver, QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"));
    }
    void offerLogind() {
        logind = std::make_unique<FakeLogind>(log);
        offer(*logind, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"));
    }
};

struct InhibitorTest : ::testing::Test {
    PrivateBus privateBus;
    std::unique_ptr<FakeDesktop> desktop;
    QDBusConnection client{QStringLiteral("unset")};

    void SetUp() override {
        ASSERT_FALSE(privateBus.address.isEmpty()) << "dbus-daemon did not start";
        desktop = std::make_unique<FakeDesktop>(privateBus.address);
        client = QDBusConnection::connectToBus(privateBus.address, QStringLiteral("client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override {
        desktop.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
    // The same private bus stands in for the session and the system bus.
    DBusInhibitor inhibitor() { return DBusInhibitor(client, client, 2000); }
};

const QString workout = QStringLiteral("A PedalWick workout is running");

TEST_F(InhibitorTest, ThePortalIsAskedFirstForIdleAndSuspend) {
    desktop->offerPortal();
    desktop->offerScreenSaver();
    DBusInhibitor inhibitor(client, client, 2000);
    ASSERT_TRUE(inhibitor.begin(workout));
    EXPECT_EQ(inhibitor.holder(), DBusInhibitor::Service::Portal);
    inhibitor.end();
    EXPECT_EQ(desktop->log.all(), (QStringList{QStringLiteral("Inhibit(,12,") + workout + u')', QStringLiteral("Close")}));
}

TEST_F(InhibitorTest, TheScreenSaverAnswersWithoutAPortal) {
    desktop->offerScreenSaver();
    desktop->offerLogind();
    DBusInhibitor inhibitor(client, client, 2000);
    ASSERT_TRUE(inhibitor.begin(workout));
    EXPECT_EQ(inhibitor.holder(), DBusInhibitor::Service::ScreenSaver);
    inhibitor.end();
    EXPECT_EQ(desktop->log.all(),
              (QStringList{QStringLiteral("Inhibit(Pedalwick,") + workout + u')', QStringLiteral("UnInhibit(4242)")}));
}

TEST_F(InhibitorTest, LogindHoldsTheInhibitionAsADescriptorUntilEnd) {
    desktop->offerLogind();
    DBusInhibitor inhibitor(client, client, 2000);
    ASSERT_TRUE(inhibitor.begin(workout));
    EXPECT_EQ(inhibitor.holder(), DBusInhibitor::Service::Logind);
    EXPECT_EQ(desktop->log.all(), (QStringList{QStringLiteral("Inhibit(idle:sleep,Pedalwick,") + workout + QStringLiteral(",block)")}));
    const auto readerGone = [&] {
        pollfd watch{desktop->logind->writeEnd, POLLOUT, 0};
        return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLERR);
    };
    EXPECT_FALSE(readerGone());
    inhibitor.end();
    for (int i = 0; i < 100 && !readerGone(); ++i) QThread::msleep(20);
    EXPECT_TRUE(readerGone());
}

TEST_F(InhibitorTest, NobodyAnsweringLeavesNothingHeldAndWarns) {
    DBusInhibitor inhibitor(client, client, 2000);
    KeepAwake keepAwake(inhibitor);
    testing_support::LogCapture logs(logging::LogLevel::Info);
    keepAwake.setInFront(true);
    EXPECT_FALSE(keepAwake.held());
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, logging::LogLevel::Warn);
    EXPECT_EQ(logs.records()[0].target, "app");
}

// The keep-awake rules, against an inhibitor that only records.
struct RecordingInhibitor : Inhibitor {
    QStringList calls;
    bool begin(const QString& reason) override {
        calls << QStringLiteral("begin ") + reason;
        return true;
    }
    void end() override { calls << QStringLiteral("end"); }
};

TEST(KeepAwakeTest, HoldsWhileInFrontOrInAWorkoutWithTheFirstReason) {
    RecordingInhibitor inhibitor;
    KeepAwake keepAwake(inhibitor);
    testing_support::LogCapture logs(logging::LogLevel::Info);
    EXPECT_FALSE(keepAwake.held());  // nothing at launch

    keepAwake.setWorkoutRunning(true);   // a workout starts in the background
    keepAwake.setInFront(true);          // then the application comes to the front
    keepAwake.setInFront(true);          // the same value again
    keepAwake.setWorkoutRunning(false);  // still in front
    EXPECT_TRUE(keepAwake.held());
    keepAwake.setInFront(false);
    EXPECT_FALSE(keepAwake.held());
    keepAwake.setInFront(false);

    keepAwake.setInFront(true);
    keepAwake.setWorkoutRunning(true);
    keepAwake.setInFront(false);
    keepAwake.setWorkoutRunning(false);

    EXPECT_EQ(inhibitor.calls, (QStringList{QStringLiteral("begin A PedalWick workout is running"), QStringLiteral("end"),
                                            QStringLiteral("begin PedalWick is in front"), QStringLiteral("end")}));
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Keeping the display awake", "Display may sleep again",
                                                          "Keeping the display awake", "Display may sleep again"}));
}

}  // namespace

#include "keep_awake_test.moc"
