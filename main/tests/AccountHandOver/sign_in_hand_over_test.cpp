// A sign-in and a Strava connection end to end through the desktop's path: the store asks the desktop to open
// the authorize address (or Strava's connect page); a stand-in `xdg-open` on PATH plays the browser (it follows
// the page's redirect) and launches the real executable with the "pedalwick://" address, as the desktop does
// for the scheme's handler; that launch finds this process's instance running, hands the address over and
// exits; the address ends the sign-in or the connection.
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include "../Account/account_fixture.hpp"
#include "Account/AccountTexts.hpp"
#include "App/AppPaths.hpp"
#include "App/HandedOverArguments.hpp"
#include "App/SingleInstance.hpp"
#include "support/log_capture.hpp"
#include "support/qt_printers.hpp"

namespace {

// The stand-in browser: records the address it was asked to open, asks the provider for it without following
// the redirect, optionally forges the answer's state, then launches the scheme's handler with the answer. With
// PEDALWICK_BROWSER_CLOSED set, the user closes the page: nothing comes back.
constexpr auto standInBrowser = R"(#!/bin/sh
printf '%s\n' "$1" >> "$PEDALWICK_OPENED_LOG"
if [ -n "$PEDALWICK_BROWSER_CLOSED" ]; then exit 0; fi
answer=$(python3 -c 'import sys, http.client, urllib.parse as u
p = u.urlsplit(sys.argv[1]); c = http.client.HTTPConnection(p.hostname, p.port)
c.request("GET", p.path + "?" + p.query); print(c.getresponse().getheader("Location"))' "$1")
if [ -n "$PEDALWICK_FORGE_STATE" ]; then answer=$(printf '%s' "$answer" | sed 's/state=[^&]*/state=forged/'); fi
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
        browser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    }
    ~SignInHandOverTest() override {
        qputenv("PATH", savedPath_);
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        qunsetenv("PEDALWICK_FORGE_STATE");
        qunsetenv("PEDALWICK_BROWSER_CLOSED");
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

TEST_F(SignInHandOverTest, ClosingTheBrowsersPageAndPressingAgainCancelsQuietly) {
    qputenv("PEDALWICK_BROWSER_CLOSED", "1");
    auto store = makeStore(peerConfig());
    const auto instance = runningInstance(*store);
    store->signIn();
    ASSERT_TRUE(spinUntil([&] { return !opened().isEmpty(); }, 30'000)) << "the browser was never asked";
    EXPECT_TRUE(store->signingIn());
    store->signIn();  // the page was closed: the key pressed again ends the sign-in
    EXPECT_FALSE(store->busy());
    EXPECT_EQ(store->status(), QString());
    EXPECT_EQ(store->state(), AccountStore::State::signedOut);
    EXPECT_TRUE(requestLines().isEmpty());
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
