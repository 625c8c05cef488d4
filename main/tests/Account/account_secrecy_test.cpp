// After a whole run of the account (sign-in code exchange, start-up refresh, a 401 repeat, concurrent
// requests, failures with server messages, a refused refresh, deletion), no token the provider issued is in
// the session log file or the settings file.
#include "account_fixture.hpp"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "Account/AccountTexts.hpp"
#include "SessionLog/SessionLog.hpp"
#include "support/qt_printers.hpp"

namespace {

// A file that cannot be opened gives empty bytes. For the log this cannot pass unnoticed, since
// the test first requires known messages in it.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(AccountFixture, NoIssuedTokenReachesTheLogOrTheSettings) {
    // The log starts before the first store exists, so it covers the code exchange as well.
    SessionLog log(folder.filePath(QStringLiteral("logs")), clock, [](std::string_view, bool) {});
    log.start();

    {
        // The block ends the first store before the second is made, as quitting the application
        // would. What carries the sign-in over is the refresh token in the keychain.
        auto store = makeStore(peerConfig());
        const QString verifier = QStringLiteral("M25iVXpKU3puUjFaYWg3T1NDTDQtcW1ROUY5YXlwalNoc0hhakxifmZHag");
        ASSERT_TRUE(tokenRequest(*store, {{"grant_type", "authorization_code"},
                                          {"code", authorizationCode(verifier)},
                                          {"redirect_uri", AccountConfig::redirectURI},
                                          {"client_id", "pedalwick-test-client"},
                                          {"code_verifier", verifier}}));
    }
    auto store = makeStore(peerConfig());  // the next launch, signed in from the keychain
    scheduler.runDue();
    ASSERT_TRUE(spinUntil([&] { return store->hasUser(); }));
    peer.expireAccessTokens();
    ASSERT_TRUE(send(*store, "GET", "api/me"));
    peer.script({{"path", "/api/territory"}, {"status", 500},
                 {"json", QJsonObject{{"message", "Storage failed"}}}});
    // `finish` is copied into the inner callback because the answer arrives after this lambda has
    // returned. Until it is called the store stays busy.
    store->run(QStringLiteral("Saving…"), [&](AccountStore::Finish finish) {
        store->send("PUT", "api/territory", QByteArray("{}"), true, [finish](AccountResult<QByteArray> answer) {
            finish(answer ? AccountResult<QString>(QStringLiteral("Saved")) : AccountResult<QString>(Err{answer.error()}));
        });
    });
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }));
    store->deleteAccount();
    ASSERT_TRUE(spinUntil([&] { return store->status() == AccountTexts::deleted; }));
    // The deletion emptied the keychain, so a token the provider never issued is put there. Its
    // refresh is refused, which takes the run through the expired sign-in too.
    keepRefreshToken(QStringLiteral("refresh-unknown-to-the-provider"));
    auto expired = makeStore(peerConfig());
    scheduler.runDue();
    ASSERT_TRUE(spinUntil([&] { return expired->status() == AccountTexts::signInExpired; }));

    // Log and settings may still be waiting to be written, so both are flushed before the files
    // are read.
    log.waitUntilWritten();
    settings.sync();
    const QByteArray logText = contentsOf(log.filePath());
    const QByteArray settingsText = contentsOf(settings.filePath());
    ASSERT_TRUE(logText.contains("[account] " + AccountTexts::deleted.toUtf8()));  // the log saw the run
    ASSERT_TRUE(logText.contains("[account] Storage failed"));
    const QStringList issued = peer.issuedTokens();
    // A lower bound on the tokens keeps the loop from passing because there was little or nothing
    // to look for.
    ASSERT_GE(issued.size(), 8);
    for (const QString& token : issued) {
        SCOPED_TRACE(token.toStdString());
        EXPECT_FALSE(logText.contains(token.toUtf8()));
        EXPECT_FALSE(settingsText.contains(token.toUtf8()));
    }
}

}  // namespace
