/*
 * Builds account stores on the local peer, the test keychain and virtual time, and turns their
 * callbacks into plain return values. A signed-in store needs a fixed order: the refresh token
 * goes into the keychain, the store is made and finds it, then the due timers run and the user
 * arrives. Network and keychain answers come in real time and are polled for, while the store's
 * timers move only when a test runs them.
 */
#include "account_fixture.hpp"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkReply>
#include <QUrlQuery>

namespace {

// Suite, test name and process id together keep tests, and runs at the same time, from seeing each
// other's token. Needs a running test, as GoogleTest has no current test info otherwise; the
// fixture's constructor meets that.
QString keychainService() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("pedalwick-test.%1.%2.%3")
        .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))
        .arg(QCoreApplication::applicationPid());
}

}  // namespace

// `folder` is declared before `settings`, so it exists when the file path is built.
AccountFixture::AccountFixture() : settings(folder.filePath(QStringLiteral("settings.ini"))), secrets(keychainService()) {}

// These checks sit here because an ASSERT cannot be used in a constructor; a failure keeps the
// test body from running.
void AccountFixture::SetUp() {
    ASSERT_TRUE(peer.running());
    ASSERT_TRUE(folder.isValid());
}

AccountConfig AccountFixture::peerConfig() const {
    return AccountConfig{peer.url(QStringLiteral("/")), QStringLiteral("pedalwick-test-client"), peer.url(QStringLiteral("/"))};
}

std::unique_ptr<AccountStore> AccountFixture::makeStore(std::optional<AccountConfig> config, AccountStore::Timing timing) {
    return makeStore(std::move(config), secrets, timing);
}

std::unique_ptr<AccountStore> AccountFixture::makeStore(std::optional<AccountConfig> config, Secrets& secretStore,
                                                        AccountStore::Timing timing) {
    auto store = std::make_unique<AccountStore>(
        std::move(config), AccountStore::Services{settings, secretStore, scheduler, clock, HttpClient(session), browser}, timing);
    // Until the keychain has answered, the store cannot know whether it is signed in, so its state
    // would not be settled yet.
    EXPECT_TRUE(spinUntil([&] { return !store->checkingKeyring(); }));  // only the checks after it count
    return store;
}

std::unique_ptr<AccountStore> AccountFixture::signedInStore(AccountStore::Timing timing) {
    // Must come before the store is made, which looks for the token as it starts.
    keepRefreshToken(peer.grant());
    auto store = makeStore(peerConfig(), timing);
    EXPECT_EQ(store->state(), AccountStore::State::signedIn);
    // The virtual scheduler runs nothing by itself, so the reload of the user starts here.
    scheduler.runDue();
    EXPECT_TRUE(spinUntil([&] { return store->hasUser(); }));  // only the check after it counts
    return store;
}

std::optional<QString> AccountFixture::keychainToken() {
    // An empty optional means that no token is kept. The fallback is a text instead, so a read
    // that never answered cannot pass for an empty keychain.
    return await<std::optional<QString>>(
        [&](auto done) { secrets.read(QString::fromLatin1(RefreshTokenStore::account), done); }, QStringLiteral("no answer"));
}

void AccountFixture::keepRefreshToken(const QString& token) {
    std::optional<int> error;
    secrets.write(QString::fromLatin1(RefreshTokenStore::account), token, [&](int e) { error = e; });
    ASSERT_TRUE(spinUntil([&] { return error.has_value(); }));
    // The callback hands over an error code, and 0 means the write succeeded.
    ASSERT_EQ(*error, 0) << "the test environment's Secret Service refused the write";
}

AccountResult<QByteArray> AccountFixture::send(AccountStore& store, const QByteArray& method, const QString& path,
                                               std::optional<QByteArray> body, bool authorized) {
    return await<AccountResult<QByteArray>>(
        [&](auto done) { store.send(method, path, body, authorized, done); }, Err{noAnswer});
}

AccountResult<Unit> AccountFixture::loadUser(AccountStore& store) {
    return await<AccountResult<Unit>>([&](auto done) { store.loadUser(done); }, Err{noAnswer});
}

AccountResult<Unit> AccountFixture::tokenRequest(AccountStore& store, const QMap<QString, QString>& fields) {
    return await<AccountResult<Unit>>([&](auto done) { store.tokenRequest(fields, done); }, Err{noAnswer});
}

QString AccountFixture::authorizationCode(const QString& verifier) {
    // The S256 form of PKCE: the 32 bytes of the hash become 43 characters, as the one padding
    // sign is dropped.
    const QByteArray challenge = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrl url = peer.url(QStringLiteral("/oauth2/authorize"));
    url.setQuery(QUrlQuery{{"client_id", "pedalwick-test-client"},
                           {"redirect_uri", AccountConfig::redirectURI},
                           {"response_type", "code"},
                           {"scope", "openid offline_access"},
                           {"code_challenge", QString::fromLatin1(challenge)},
                           {"code_challenge_method", "S256"},
                           {"state", "st4te"}});
    // Without a code in the redirect this is an empty text.
    return QUrlQuery(redirectOf(url)).queryItemValue(QStringLiteral("code"));
}

QUrl AccountFixture::redirectOf(const QUrl& url) {
    QNetworkRequest request(url);
    // Following the redirect would lose the `Location` header, which is what this method is after.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(session.get(request));
    EXPECT_TRUE(spinUntil([&] { return reply->isFinished(); }));  // only the check after it counts
    return QUrl(QString::fromUtf8(reply->rawHeader("Location")));
}

// Includes the requests made while signing in, so a test that wants only later ones has to note
// the count first.
QStringList AccountFixture::requestLines() {
    QStringList lines;
    for (const QJsonValue& request : peer.requests()) {
        lines.append(request[QStringLiteral("method")].toString() + u' ' + request[QStringLiteral("path")].toString());
    }
    return lines;
}
