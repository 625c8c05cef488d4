#pragma once
// The account store's tests stand on this: the service peer on 127.0.0.1 as account server and identity
// provider, the real Secret Service of the test environment (each test its own keychain service name), a
// settings file in a temporary folder and virtual time for the store's timers.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "Account/AccountStore.hpp"
#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Secrets.hpp"
#include "Support/Settings.hpp"
#include "support/http_peer.hpp"
#include "support/service_peer.hpp"

class AccountFixture : public ::testing::Test {
protected:
    AccountFixture();
    void SetUp() override;

    // The peer as both identity provider and account server, with its test client id.
    AccountConfig peerConfig() const;
    // A store as a launch makes it, once the keychain has answered.
    std::unique_ptr<AccountStore> makeStore(std::optional<AccountConfig> config, AccountStore::Timing timing = {});
    std::unique_ptr<AccountStore> makeStore(std::optional<AccountConfig> config, Secrets& secrets,
                                            AccountStore::Timing timing = {});
    // A store signed in with a refresh token the peer issued, its start-up reload done.
    std::unique_ptr<AccountStore> signedInStore(AccountStore::Timing timing = {});

    // The refresh token in the keychain, as an earlier run left it.
    void keepRefreshToken(const QString& token);
    std::optional<QString> keychainToken();

    AccountResult<QByteArray> send(AccountStore& store, const QByteArray& method, const QString& path,
                                   std::optional<QByteArray> body = std::nullopt, bool authorized = true);
    AccountResult<Unit> loadUser(AccountStore& store);
    AccountResult<Unit> tokenRequest(AccountStore& store, const QMap<QString, QString>& fields);
    // A sign-in code from the peer's authorize endpoint for the PKCE challenge of `verifier`.
    QString authorizationCode(const QString& verifier);
    // Where the peer's answer to a GET of `url` redirects (as a browser would follow it).
    QUrl redirectOf(const QUrl& url);

    // The requests the peer received as "METHOD /path", in order.
    QStringList requestLines();

    ServicePeer peer;
    QTemporaryDir folder;
    Settings settings;
    KeychainSecrets secrets;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    QNetworkAccessManager session;
    // The browser the stores open addresses in (none: it cannot open any).
    AccountStore::OpenUrl browser;
};

// What a call that never answered gives: the fallback of `await`.
inline const AccountError noAnswer = AccountError::message(QStringLiteral("no answer"));

// Waits (polled) for `done` to be called through `start`, and gives what it was called with.
template <typename T>
T await(const std::function<void(std::function<void(T)>)>& start, T fallback) {
    std::optional<T> result;
    start([&](T value) { result = std::move(value); });
    EXPECT_TRUE(spinUntil([&] { return result.has_value(); }, 20'000));  // only the check after it counts
    return result ? std::move(*result) : std::move(fallback);
}
