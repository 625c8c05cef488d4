// A sign-in and a Strava connection end to end through the desktop's path: the store asks the desktop to open
// the authorize address (or Strava's connect page); a stand-in `xdg-open` on PATH plays the browser (it follows
// the page's redirect) and launches the real executable with the "pedalwick://" address, as the desktop does
// for the scheme's handler; that launch finds this process's instance running, hands the address over and
// exits; the address ends the sign-in or the connection. An opener that finds no browser, a second press of
// the key and a malformed answer carrying a code.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QUrlQuery>

#include "../Account/account_fixture.hpp"
#include "Account/AccountTexts.hpp"
#include "Support/AppPaths.hpp"
#include "App/HandedOverArguments.hpp"
#include "App/SingleInstance.hpp"
#include "SessionLog/SessionLog.hpp"
#include "Support/DesktopOpener.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

// The stand-in browser: records the address it was asked to open, asks the provider for it without following
// the redirect, optionally forges the answer's state or makes it malformed, then launches the scheme's handler
// with the answer. With PEDALWICK_BROWSER_CLOSED set, the user closes the page: nothing comes back.
constexpr auto standInBrowser = R"(#!/bin/sh
printf '%s\n' "$1" >> "$PEDALWICK_OPENED_LOG"
if [ -n "$PEDALWICK_BROWSER_CLOSED" ]; then exit 0; fi
answer=$(python3 -c 'import sys, http.client, urllib.parse as u
p = u.urlsplit(sys.argv[1]); c = http.client.HTTPConnection(p.hostname, p.port)
c.request("GET", p.path + "?" + p.query); print(c.getresponse().getheader("Location"))' "$1")
if [ -n "$PEDALWICK_FORGE_STATE" ]; then answer=$(printf '%s' "$answer" | sed 's/state=[^&]*/state=forged/'); fi
if [ -n "$PEDALWICK_MALFORM" ]; then answer=$(printf '%s' "$answer" | sed 's/state=[^&]*/state=x%zz/'); fi
exec "$PEDALWICK_HANDLER" "$answer"
)";

class SignInHandOverTest : public AccountFixture {
protected:
    SignInHandOverTest() {
        const QString bin = folder.filePath(QStringLiteral("bin"));
        const QString runtime = folder.filePath(QStringLiteral("runtime"));
        QDir().mkpath(bin);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile script(QDir(bin).filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(standInBrowser);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        savedPath_ = qgetenv("PATH");
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("PATH", QFile::encodeName(bin) + ':' + savedPath_);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("PEDALWICK_HANDLER", PEDALWICK_BINARY);
        qputenv("PEDALWICK_OPENED_LOG", QFile::encodeName(folder.filePath(QStringLiteral("opened.log"))));
        browser = [](const QUrl& url, Opened done) { openWithDesktop(url, std::move(done)); };
    }
    ~SignInHandOverTest() override {
        qputenv("PATH", savedPath_);
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        qunsetenv("PEDALWICK_FORGE_STATE");
        qunsetenv("PEDALWICK_BROWSER_CLOSED");
        qunsetenv("PEDALWICK_MALFORM");
    }

    // The running instance, as the application sets it up, ending sign-ins of `store`.
    std::unique_ptr<SingleInstance> runningInstance(AccountStore& store) {
        auto instance = std::make_unique<SingleInstance>(AppPaths::runtime());
        EXPECT_TRUE(instance->claim({}));
        QObject::connect(instance.get(), &SingleInstance::argumentsReceived, instance.get(),
                         [&store](const QStringList& arguments) { takeHandedOverArguments(arguments, store); });
        return instance;
    }
    QString opened() {
        QFile log(folder.filePath(QStringLiteral("opened.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
    }

private:
    QByteArray savedPath_;
    QByteArray savedRuntime_;
};

TEST_F(SignInHandOverTest, TheBrowsersAnswerReachesTheRunningInstanceAndSignsIn) {
    testing_support::LogCapture capture(logging::LogLevel::Trace);
    auto store = makeStore(peerConfig());
    const auto instance = runningInstance(*store);
    store->signIn();
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }, 30'000)) << "the handed-over answer never arrived";
    EXPECT_EQ(store->status(), AccountTexts::signedIn);
    EXPECT_EQ(store->state(), AccountStore::State::signedIn);
    EXPECT_EQ(store->email(), "rider@example.com");

    const QUrl authorize(opened());
    EXPECT_EQ(authorize.path(), "/oauth2/authorize");
    const QJsonArray requests = peer.requests();
    ASSERT_EQ(requestLines(), (QStringList{"GET /oauth2/authorize", "POST /oauth2/token", "GET /api/me"}));
    const QUrlQuery exchange(requests[1]["body"].toString());
    EXPECT_EQ(Pkce::challengeOf(exchange.queryItemValue("code_verifier", QUrl::FullyDecoded)),
              QUrlQuery(authorize).queryItemValue("code_challenge"));

    // The code travelled through the hand-off; it is in no log line.
    const QString code = exchange.queryItemValue("code", QUrl::FullyDecoded);
    ASSERT_FALSE(code.isEmpty());
    for (const std::string& message : capture.messages()) {
        EXPECT_EQ(QString::fromStdString(message).indexOf(code), -1) << message;
    }
}

TEST_F(SignInHandOverTest, AForgedStateThroughTheHandOverSendsNoTokenRequest) {
    qputenv("PEDALWICK_FORGE_STATE", "1");
    auto store = makeStore(peerConfig());
    const auto instance = runningInstance(*store);
    store->signIn();
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }, 30'000)) << "the handed-over answer never arrived";
    EXPECT_EQ(store->status(), AccountTexts::signInMismatch);
    EXPECT_EQ(requestLines(), QStringList{"GET /oauth2/authorize"});
    EXPECT_EQ(store->state(), AccountStore::State::signedOut);
}

TEST_F(SignInHandOverTest, PressingAgainAfterThePageWasClosedStartsAFreshSignIn) {
    qputenv("PEDALWICK_BROWSER_CLOSED", "1");
    auto store = makeStore(peerConfig());
    const auto instance = runningInstance(*store);
    store->signIn();
    ASSERT_TRUE(spinUntil([&] { return !opened().isEmpty(); }, 30'000)) << "the browser was never asked";
    EXPECT_TRUE(store->signingIn());
    store->signIn();  // the page was closed: the key pressed again gives up that sign-in and starts anew
    ASSERT_TRUE(spinUntil([&] { return opened().split(u'\n').size() == 2; }, 30'000)) << "no fresh address opened";
    const QStringList addresses = opened().split(u'\n');
    EXPECT_NE(QUrlQuery(QUrl(addresses[0])).queryItemValue("state"), QUrlQuery(QUrl(addresses[1])).queryItemValue("state"));
    EXPECT_TRUE(store->signingIn());
    EXPECT_TRUE(store->busy());
    EXPECT_EQ(store->status(), AccountTexts::signingIn);
    EXPECT_EQ(store->state(), AccountStore::State::signedOut);
    EXPECT_TRUE(requestLines().isEmpty());
}

// The opener finds no browser: "xdg-open: no method available…" and status 3, or no opener at all.
TEST_F(SignInHandOverTest, AnOpenerThatFindsNoBrowserEndsTheSignInAtOnce) {
    const QString bin = folder.filePath(QStringLiteral("refusing"));
    QDir().mkpath(bin);
    QFile script(QDir(bin).filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString empty = folder.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    for (const QString& path : {bin, empty}) {
        SCOPED_TRACE(path.toStdString());
        qputenv("PATH", QFile::encodeName(path));
        auto store = makeStore(peerConfig());
        store->signIn();
        EXPECT_TRUE(spinUntil([&] { return !store->busy(); }, 2'000)) << "still " << store->status().toStdString();
        EXPECT_EQ(store->status(), AccountTexts::signInWindowFailed);
        EXPECT_FALSE(store->signingIn());
    }
}

// A malformed answer carrying a code (its state badly percent-encoded) ends the waiting sign-in, and the code
// is nowhere: not in the session log, not in any file.
TEST_F(SignInHandOverTest, AMalformedAnswerEndsTheSignInAndLeavesNoTraceOfItsCode) {
    qputenv("PEDALWICK_MALFORM", "1");
    SessionLog log(folder.filePath(QStringLiteral("logs")), clock, [](std::string_view, bool) {});
    log.start();
    auto store = makeStore(peerConfig());
    const auto instance = runningInstance(*store);
    store->signIn();
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }, 30'000)) << "the handed-over answer never ended the sign-in";
    EXPECT_EQ(store->status(), AccountTexts::signInMismatch);
    EXPECT_EQ(requestLines(), QStringList{"GET /oauth2/authorize"});

    log.waitUntilWritten();
    settings.sync();
    QStringList codes;
    for (const QString& token : peer.issuedTokens()) {
        if (token.startsWith(QStringLiteral("code-"))) codes << token;
    }
    ASSERT_EQ(codes.size(), 1);
    const QByteArray code = codes[0].toUtf8();
    QFile logFile(log.filePath());
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logFile.readAll().contains(AccountTexts::signInMismatch.toUtf8()));  // the log saw the sign-in end
    QStringList places{folder.path(), AppPaths::config(), AppPaths::logs()};
    for (const auto location : {QStandardPaths::GenericCacheLocation, QStandardPaths::GenericDataLocation}) {
        places << QDir(QStandardPaths::writableLocation(location)).filePath(QStringLiteral("pedalwick"));
    }
    int files = 0;
    for (const QString& place : places) {
        QDirIterator it(place, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ++files;
            if (file.open(QIODevice::ReadOnly)) {
                EXPECT_FALSE(file.readAll().contains(code)) << file.fileName().toStdString();
            }
        }
    }
    EXPECT_GT(files, 1);  // the session log and the settings at least
}

TEST_F(SignInHandOverTest, StravasAnswerReachesTheRunningInstanceAndConnects) {
    auto store = signedInStore();
    const auto instance = runningInstance(*store);
    const qsizetype start = requestLines().size();
    store->connectStrava();
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }, 30'000)) << "the handed-over answer never arrived";
    EXPECT_EQ(store->status(), "Strava connected");
    EXPECT_TRUE(store->stravaConnected());
    EXPECT_EQ(QUrl(opened()).path(), "/strava/authorize");
    EXPECT_EQ(requestLines().mid(start), (QStringList{"POST /api/strava/connect", "GET /strava/authorize", "GET /api/me"}));
}

}  // namespace
