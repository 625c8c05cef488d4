/*
 * Checks how the display is kept awake, in two layers. DBusInhibitor talks to fake desktop
 * services over a private D-Bus daemon: the fakes run in a thread of their own and write each call
 * into a shared CallLog, which the test thread compares with what it expects. KeepAwake's rules
 * for when to ask and when to release are mostly tested without D-Bus, against a
 * RecordingInhibitor. Answers over the bus arrive through the event loop, so those tests turn it
 * until a condition holds or a time limit passes.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVariantMap>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <unistd.h>

#include "Support/Inhibitor.hpp"
#include "Support/KeepAwake.hpp"
#include "support/log_capture.hpp"

namespace {

// Every call a fake service received, as text ("Inhibit(...)"), in order.
struct CallLog {
    // Needed because the fakes add calls from the desktop's thread while the test reads the list
    // from its own.
    std::mutex lock;
    QStringList calls;
    void add(const QString& call) {
        std::lock_guard guard(lock);
        calls << call;
    }
    // Returns a copy, so the caller can compare it after the lock is released while further calls
    // come in.
    QStringList all() {
        std::lock_guard guard(lock);
        return calls;
    }
};

// The object behind the handle that FakePortal returns; a client ends its inhibition by calling
// Close on it.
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
    // The request is made a child of the portal because moveToThread() takes children along; a
    // request without a parent would stay behind in the test's thread.
    FakePortal(CallLog& log, QDBusConnection bus) : log_(log), bus_(bus), request_(new FakeRequest(log, this)) {}
public slots:
    Q_SCRIPTABLE QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        // Of the options only the reason is logged, and the flags appear in decimal, so a call
        // reads like "Inhibit(,12,some reason)" when the window is empty.
        log_.add(QStringLiteral("Inhibit(%1,%2,%3)").arg(window).arg(flags).arg(options.value(QStringLiteral("reason")).toString()));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/1/t%1").arg(++count_);
        // Registered before the path is returned, so a client that calls Close straight after the
        // answer finds the object. The paths end in t1, t2 and so on but lead to the same
        // request_, so the log shows that a Close came, not for which request.
        bus_.registerObject(path, request_, QDBusConnection::ExportScriptableSlots);
        return QDBusObjectPath(path);
    }
private:
    CallLog& log_;
    QDBusConnection bus_;
    FakeRequest* request_;  // a child, so it lives in the portal's thread
    int count_ = 0;
};

// A portal that takes the call and never answers, as a hung desktop service does.
class StalledPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit StalledPortal(CallLog& log) : log_(log) {}
public slots:
    // QtDBus fills a trailing QDBusMessage parameter with the call itself and leaves it out of the
    // exported signature, so clients see the same three arguments as on FakePortal.
    Q_SCRIPTABLE QDBusObjectPath Inhibit(const QString&, uint, const QVariantMap&, const QDBusMessage& message) {
        log_.add(QStringLiteral("Inhibit (no answer)"));
        // Tells QtDBus not to send the return value as the reply. Nothing sends one later either,
        // so the caller waits until its own time-out.
        message.setDelayedReply(true);
        return {};
    }
private:
    CallLog& log_;
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit FakeScreenSaver(CallLog& log) : log_(log) {}
public slots:
    Q_SCRIPTABLE uint Inhibit(const QString& application, const QString& reason) {
        log_.add(QStringLiteral("Inhibit(%1,%2)").arg(application, reason));
        // A fixed, recognisable cookie: an UnInhibit(4242) in the log shows that the client passed
        // back the value it was given.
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
        // Still -1 if Inhibit was never called or no pipe could be made; then there is nothing to
        // close.
        if (writeEnd >= 0) ::close(writeEnd);
    }
    int writeEnd = -1;  // the inhibition lasts while the caller holds the pipe's read end
public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                                 const QString& mode) {
        log_.add(QStringLiteral("Inhibit(%1,%2,%3,%4)").arg(what, who, why, mode));
        int ends[2];
        // With O_CLOEXEC a program started later does not inherit the read end, which would make
        // the inhibition look held after the client let go. If no pipe can be made, the answer
        // carries an invalid descriptor.
        if (::pipe2(ends, O_CLOEXEC) != 0) return {};
        writeEnd = ends[1];
        // QDBusUnixFileDescriptor duplicates the number it is given, so the original has to be
        // closed as well. Left open, it would keep the pipe's reader alive and the release could
        // never be seen from writeEnd.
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
    // Stays empty when the configuration cannot be written or the daemon prints nothing in time;
    // the fixture's SetUp() checks this before connecting.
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
        // Flushes the text to disk before the daemon, a separate process, reads it.
        file.close();
        // The daemon picks the socket's name inside the folder itself, so its address is only
        // known from what it prints on standard output. With --nofork it stays the direct child of
        // this QProcess, so terminate() reaches it.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        // The address is printed once the daemon is listening, so having it also means that
        // clients can connect. The line end is trimmed off, as it is no part of the address.
        if (daemon.waitForReadyRead(5000)) address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon.terminate();
        daemon.waitForFinished(2000);
    }
};

// The fake services live on their own connection and thread, as the desktop's services live in processes of
// their own.
struct FakeDesktop {
    // Declared first and so destroyed last: the fakes below hold references to it.
    CallLog log;
    QThread thread;
    QDBusConnection bus;
    std::unique_ptr<FakePortal> portal;
    std::unique_ptr<StalledPortal> stalledPortal;
    std::unique_ptr<FakeScreenSaver> screenSaver;
    std::unique_ptr<FakeLogind> logind;

    // Connection names are shared by the whole process, so "fakes" has to be free again before
    // another FakeDesktop connects to a different daemon.
    explicit FakeDesktop(const QString& address) : bus(QDBusConnection::connectToBus(address, QStringLiteral("fakes"))) {
        thread.start();
    }
    // Gives the connection's name back, then waits for the thread to end. The fakes are destroyed
    // only after this body, as members, so none is deleted while one of its slots is running.
    ~FakeDesktop() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fakes"));
        thread.quit();
        thread.wait();
    }
    template <typename Fake>
    void offer(Fake& fake, const QString& service, const QString& path) {
        // Done before the object is registered, so that its slots run in the fakes' thread from
        // the first call on. It works only for an object without a parent.
        fake.moveToThread(&thread);
        // Only slots marked Q_SCRIPTABLE are exported; a fake's method without the mark would be
        // unknown to clients.
        ASSERT_TRUE(bus.registerObject(path, &fake, QDBusConnection::ExportScriptableSlots));
        // The name is claimed after the object is in place, so a client that sees the service also
        // finds the object.
        ASSERT_TRUE(bus.registerService(service)) << service.toStdString();
    }
    void offerPortal() {
        portal = std::make_unique<FakePortal>(log, bus);
        offer(*portal, QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"));
    }
    // Takes the same path and service name as offerPortal(), so a test can offer one or the other,
    // not both.
    void offerStalledPortal() {
        stalledPortal = std::make_unique<StalledPortal>(log);
        offer(*stalledPortal, QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"));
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
    // Declared first, so the daemon is stopped only after the desktop and the client are gone.
    PrivateBus privateBus;
    std::unique_ptr<FakeDesktop> desktop;
    // QDBusConnection has no default constructor; a name nobody connected under gives a
    // disconnected one until SetUp() replaces it.
    QDBusConnection client{QStringLiteral("unset")};

    void SetUp() override {
        ASSERT_FALSE(privateBus.address.isEmpty()) << "dbus-daemon did not start";
        desktop = std::make_unique<FakeDesktop>(privateBus.address);
        client = QDBusConnection::connectToBus(privateBus.address, QStringLiteral("client"));
        ASSERT_TRUE(client.isConnected());
    }
    // Frees both connection names for the next test, which has a new daemon at another address and
    // connects under the same names.
    void TearDown() override {
        desktop.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    }
};

// Asks and waits for the answer: none when held, else the failure.
std::optional<QString> beginAndWait(Inhibitor& inhibitor, const QString& reason) {
    // The outer optional says whether an answer came, the inner one what it was: an outer value
    // holding nullopt means the inhibition is held.
    std::optional<std::optional<QString>> answer;
    inhibitor.begin(reason, [&](std::optional<QString> failure) { answer = std::move(failure); });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 10000);
    // A time-out is returned as a failure text, so it cannot be mistaken for the nullopt that
    // means held.
    if (!answer) return QStringLiteral("no answer at all");
    return *answer;
}

// Waits until the fakes have received `count` calls in all; answers them.
QStringList callsOnceThere(CallLog& log, qsizetype count) {
    (void)QTest::qWaitFor([&] { return log.all().size() >= count; }, 5000);
    // After a time-out the shorter list is returned, and the caller's comparison shows which call
    // is missing.
    return log.all();
}

const QString workout = QStringLiteral("A PedalWick workout is running");

// Both services are offered, and exactly two calls in the log show that the screen saver was not
// asked as well. The flags are 12 = 4 (suspend) + 8 (idle) in the portal's numbering, and the
// window is left empty.
TEST_F(InhibitorTest, ThePortalIsAskedFirstForIdleAndSuspend) {
    desktop->offerPortal();
    desktop->offerScreenSaver();
    DBusInhibitor inhibitor(client, client, 2000);
    ASSERT_EQ(beginAndWait(inhibitor, workout), std::nullopt);
    EXPECT_EQ(inhibitor.holder(), DBusInhibitor::Service::Portal);
    inhibitor.end();
    EXPECT_EQ(callsOnceThere(desktop->log, 2), (QStringList{QStringLiteral("Inhibit(,12,") + workout + u')', QStringLiteral("Close")}));
}

// Logind is on offer too, but the two expected calls both belong to the screen saver: once it has
// granted the request, nobody further is asked.
TEST_F(InhibitorTest, TheScreenSaverAnswersWithoutAPortal) {
    desktop->offerScreenSaver();
    desktop->offerLogind();
    DBusInhibitor inhibitor(client, client, 2000);
    ASSERT_EQ(beginAndWait(inhibitor, workout), std::nullopt);
    EXPECT_EQ(inhibitor.holder(), DBusInhibitor::Service::ScreenSaver);
    inhibitor.end();
    EXPECT_EQ(callsOnceThere(desktop->log, 2),
              (QStringList{QStringLiteral("Inhibit(Pedalwick,") + workout + u')', QStringLiteral("UnInhibit(4242)")}));
}

TEST_F(InhibitorTest, LogindHoldsTheInhibitionAsADescriptorUntilEnd) {
    desktop->offerLogind();
    DBusInhibitor inhibitor(client, client, 2000);
    ASSERT_EQ(beginAndWait(inhibitor, workout), std::nullopt);
    EXPECT_EQ(inhibitor.holder(), DBusInhibitor::Service::Logind);
    EXPECT_EQ(desktop->log.all(), (QStringList{QStringLiteral("Inhibit(idle:sleep,Pedalwick,") + workout + QStringLiteral(",block)")}));
    const auto readerGone = [&] {
        // Asks without waiting. The write end of an empty pipe is writable, so poll() returns 1
        // either way; POLLERR is added only when no read end is open any more, which means the
        // client has let go.
        pollfd watch{desktop->logind->writeEnd, POLLOUT, 0};
        return ::poll(&watch, 1, 0) == 1 && (watch.revents & POLLERR);
    };
    // Proves that the descriptor was really kept open after the answer, so the check after end()
    // shows a change.
    EXPECT_FALSE(readerGone());
    inhibitor.end();
    // Looks again every 20 ms, up to 100 times or 2 s, because the last copy of the read end may
    // be closed a moment after end() returns.
    for (int i = 0; i < 100 && !readerGone(); ++i) QThread::msleep(20);
    EXPECT_TRUE(readerGone());
}

// The daemon runs but no fake is offered, so each service name is without an owner.
TEST_F(InhibitorTest, NobodyAnsweringLeavesNothingHeldAndWarns) {
    DBusInhibitor inhibitor(client, client, 2000);
    KeepAwake keepAwake(inhibitor);
    // Captured from before the first request, since the message about keeping the display awake is
    // expected to be among the records.
    testing_support::LogCapture logs(logging::LogLevel::Info);
    keepAwake.setInFront(true);
    (void)QTest::qWaitFor([&] { return logs.records().size() >= 2; }, 10000);
    EXPECT_FALSE(keepAwake.held());
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Keeping the display awake",
                                                          "Cannot keep the display awake: no inhibitor service answered"}));
    EXPECT_EQ(logs.records().back().level, logging::LogLevel::Warn);
}

// A desktop service that takes the call and never answers costs its time-out, not the window: the event loop
// keeps turning while the request waits, and the next service holds the inhibition.
TEST_F(InhibitorTest, AServiceThatNeverAnswersDoesNotFreezeTheWindow) {
    desktop->offerStalledPortal();
    desktop->offerScreenSaver();
    DBusInhibitor inhibitor(client, client, 300);
    KeepAwake keepAwake(inhibitor);
    int turns = 0;
    QTimer loop;
    // The timer can fire only when this thread's event loop runs, so `turns` tells a loop that
    // kept going from a call that blocked.
    QObject::connect(&loop, &QTimer::timeout, [&] { ++turns; });
    loop.start(10);
    keepAwake.setInFront(true);
    EXPECT_FALSE(keepAwake.held()) << "asked, not yet answered";
    // The timer is already running, so zero shows that setInFront() came back without turning the
    // event loop itself.
    EXPECT_EQ(turns, 0);
    (void)QTest::qWaitFor([&] { return keepAwake.held(); }, 10000);
    EXPECT_TRUE(keepAwake.held());
    EXPECT_EQ(inhibitor.holder(), DBusInhibitor::Service::ScreenSaver);
    EXPECT_GT(turns, 1) << "the event loop turned while the portal kept silent";
    // The order matters here: the screen saver is asked only after the silent portal.
    EXPECT_EQ(desktop->log.all(), (QStringList{QStringLiteral("Inhibit (no answer)"),
                                              QStringLiteral("Inhibit(Pedalwick,PedalWick is in front)")}));
}

// The keep-awake rules, against an inhibitor that only records; it grants at once unless told to wait.
struct RecordingInhibitor : Inhibitor {
    QStringList calls;
    bool deferred = false;
    // Room for one answer only: with `deferred` set, a second begin() before answer() would
    // replace the first one's callback.
    Answer waiting;
    void begin(const QString& reason, Answer answered) override {
        calls << QStringLiteral("begin ") + reason;
        if (deferred) waiting = std::move(answered);
        else answered(std::nullopt);
    }
    void end() override { calls << QStringLiteral("end"); }
    // Empties `waiting` before making the call, so a callback that starts a new begin() can leave
    // its own answer there without having it wiped out.
    void answer(std::optional<QString> failure) { std::exchange(waiting, nullptr)(std::move(failure)); }
};

TEST(KeepAwakeTest, AnEndBeforeTheAnswerReleasesAsSoonAsTheAnswerComes) {
    RecordingInhibitor inhibitor;
    inhibitor.deferred = true;
    KeepAwake keepAwake(inhibitor);
    testing_support::LogCapture logs(logging::LogLevel::Info);
    keepAwake.setInFront(true);
    keepAwake.setInFront(false);
    // The same value twice changes nothing: there is still one request under way and no end() yet.
    keepAwake.setInFront(false);
    EXPECT_EQ(inhibitor.calls, QStringList{QStringLiteral("begin PedalWick is in front")}) << "one request on its way";
    inhibitor.answer(std::nullopt);
    EXPECT_FALSE(keepAwake.held());
    // The inhibition was granted after nobody wanted it any more, so the answer itself has to
    // trigger end(); otherwise the display would stay awake for good.
    EXPECT_EQ(inhibitor.calls, (QStringList{QStringLiteral("begin PedalWick is in front"), QStringLiteral("end")}));
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Keeping the display awake", "Display may sleep again"}));

    keepAwake.setWorkoutRunning(true);
    keepAwake.setWorkoutRunning(false);
    keepAwake.setInFront(true);  // wanted again before the answer: it is kept
    inhibitor.answer(std::nullopt);
    EXPECT_TRUE(keepAwake.held());
    // The begin and end from above plus one new begin: the wish was dropped and came back while
    // the request was under way, so it was neither sent again nor ended.
    EXPECT_EQ(inhibitor.calls.size(), 3);
}

TEST(KeepAwakeTest, ARefusalIsWarnedOncePerCauseAndLaterRequestsAreQuiet) {
    RecordingInhibitor inhibitor;
    inhibitor.deferred = true;
    KeepAwake keepAwake(inhibitor);
    testing_support::LogCapture logs(logging::LogLevel::Info);
    // One round of coming to the front and getting the answer. After a refusal it also leaves the
    // front, so that the next round is a change again and leads to a new request; after a grant it
    // stays in front.
    const auto focus = [&](const char* failure) {
        keepAwake.setInFront(true);
        if (failure) inhibitor.answer(QString::fromLatin1(failure));
        else inhibitor.answer(std::nullopt);
        if (failure) keepAwake.setInFront(false);
    };
    focus("no inhibitor service answered");
    focus("no inhibitor service answered");
    focus("no inhibitor service answered");
    focus("no inhibitor service answered (org.freedesktop.DBus.Error.NoReply)");
    focus(nullptr);
    EXPECT_TRUE(keepAwake.held());
    // Five begins and no end: a refused request holds nothing, so leaving the front has nothing to
    // release.
    EXPECT_EQ(inhibitor.calls.size(), 5) << "asked again at each change";
    // The first cause comes three times and is logged once, the second cause once. The opening
    // message is not repeated for the retries, but appears again when the last one is granted.
    EXPECT_EQ(logs.messages(),
              (std::vector<std::string>{"Keeping the display awake",
                                        "Cannot keep the display awake: no inhibitor service answered",
                                        "Cannot keep the display awake: no inhibitor service answered "
                                        "(org.freedesktop.DBus.Error.NoReply)",
                                        "Keeping the display awake"}));
}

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
    // The hold passes from one cause to the other without a new begin, so it keeps the reason it
    // was started with even after the application leaves the front.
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
