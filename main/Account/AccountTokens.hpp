#pragma once
// The sign-in the account holds: the refresh token in the keychain and the access token in memory, the
// e-mail address the identity provider named, and the account's state. Until the keychain has answered
// whether a sign-in is stored the account is checking the keyring: it counts as signed out, and what needs to
// know waits (`whenReady`). Token requests, the shared refresh and revocation go to the identity provider.
// Only the provider's refusal of a refresh (HTTP 400 or 401) forgets the sign-in; a refresh that does not get
// through keeps it, and the next request refreshes again. Main thread only.
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "Account/AccountConfig.hpp"
#include "Account/AccountError.hpp"
#include "Account/AccountHttp.hpp"
#include "Account/AccountStatus.hpp"
#include "Account/RefreshTokenStore.hpp"

class Clock;
class Secrets;
class Settings;

class AccountTokens final : public QObject {
    Q_OBJECT
public:
    // The user-defaults key that keeps the signed-in user's e-mail address across launches.
    static inline const QString emailKey = QStringLiteral("accountEmail");

    struct Hooks {
        // Every trace of the sign-in is to go: a request found none to renew.
        std::function<void()> clearSession;
        // The provider refused to renew the sign-in: every trace of it is to go, and the rider is told.
        std::function<void()> signInRefused;
        // The keychain answered that a sign-in is stored.
        std::function<void()> signedInAtLaunch;
    };

    // Reads the e-mail address kept from the last launch; the keychain is asked by `loadKeyring`.
    AccountTokens(const std::optional<AccountConfig>& config, Secrets& secrets, Settings& settings, const Clock& clock,
                  const AccountHttp& http, double expiryMarginSeconds, Hooks hooks);

    // With a configuration, asks the keychain for the stored sign-in without waiting for its answer (which
    // may come at once, or only after the user unlocked the keyring).
    void loadKeyring();
    bool checkingKeyring() const { return checkingKeyring_; }
    // Runs `action` now, or once the keychain has answered; those waiting run in the order asked.
    void whenReady(std::function<void()> action);

    AccountState state() const { return state_; }
    void setState(AccountState state);
    const QString& email() const { return email_; }
    void setEmail(const QString& email);
    // Moves on with every `forget`, so an answer to a request of an earlier sign-in changes nothing.
    quint64 session() const { return session_; }

    // One request to the token endpoint with `fields` as its form; keeps what the answer brings (access token
    // and its expiry, the refresh token, the e-mail claim of the id token).
    void tokenRequest(const QMap<QString, QString>& fields, std::function<void(AccountResult<Unit>)> done);
    // An access token that has not expired, refreshed with the stored refresh token when needed (one refresh
    // at a time, shared by every caller that waits).
    void validAccessToken(std::function<void(AccountResult<QString>)> done);
    // The server refused `token`: it is dropped, unless another caller has refreshed it meanwhile.
    void dropAccessToken(const std::optional<QString>& token);
    // Asks the identity provider to revoke the stored refresh token; the answer is not awaited.
    void revokeRefreshToken();
    // Forgets the tokens, the keychain item and "accountEmail"; the state and e-mail shown are left to the store.
    void forget();

    // The form encoding of token endpoint bodies ("+" sent as "%2B").
    static QByteArray form(const QMap<QString, QString>& fields);
    // The identity provider's address below its endpoint, for example "oauth2/token".
    QUrl providerUrl(const QString& path) const;

signals:
    // The state, the e-mail address, or whether the keyring is being checked changed.
    void statusChanged();

private:
    // How a request to the token endpoint failed: what the network said, the provider's refusal of the grant
    // (400, 401), another answer (its text for the log), or a sign-in forgotten while the answer travelled.
    struct TokenFailure {
        enum class Why { Transport, Refused, Answered, Ended } why;
        QString text;
    };
    void askForTokens(const QMap<QString, QString>& fields, std::function<void(Result<Unit, TokenFailure>)> done);
    void keyringAnswered();
    void finishRefresh(AccountResult<QString> outcome);

    const std::optional<AccountConfig>& config_;
    Settings& settings_;
    const Clock& clock_;
    const AccountHttp& http_;
    const double expiryMarginSeconds_;
    const Hooks hooks_;
    RefreshTokenStore refreshToken_;

    AccountState state_ = AccountState::notConfigured;
    QString email_;
    bool checkingKeyring_ = false;
    std::vector<std::function<void()>> whenReady_;
    quint64 session_ = 0;
    std::optional<QString> accessToken_;
    double accessExpiry_ = -std::numeric_limits<double>::infinity();  // monotonic seconds
    // Callers waiting for the refresh in flight; empty when none is.
    std::vector<std::function<void(AccountResult<QString>)>> refreshWaiters_;
    bool refreshing_ = false;
};
