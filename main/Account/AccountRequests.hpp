#pragma once
// Requests to the account API server. Each joins its path to the API base, carries the access token when it
// is authorised (a 401 answer to an authorised request is repeated once with a fresh token) and turns every
// failure into a text for the status line. A request made before the keychain has answered waits for it, as
// whether a sign-in is stored is known only then. Main thread only.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "Account/AccountConfig.hpp"
#include "Account/AccountError.hpp"

class AccountTokens;
struct AccountHttp;

class AccountRequests {
public:
    // The answer of a request: its body on success.
    using Reply = std::function<void(AccountResult<QByteArray>)>;

    // `succeeded` hears of every request answered with success, before its caller does.
    AccountRequests(const std::optional<AccountConfig>& config, AccountTokens& tokens, const AccountHttp& http,
                    std::function<void()> succeeded)
        : config_(config), tokens_(tokens), http_(http), succeeded_(std::move(succeeded)) {}

    // One request: `path` below the API base without a leading "/" (already percent-encoded; join server ids
    // with `pathSegment`), the JSON `body` if any, and whether it carries the access token.
    void send(const QByteArray& method, const QString& path, std::optional<QByteArray> body, bool authorized, Reply done);

private:
    void sendOnce(const QByteArray& method, const QString& path, std::optional<QByteArray> body, bool authorized,
                  bool retried, Reply done);

    const std::optional<AccountConfig>& config_;
    AccountTokens& tokens_;
    const AccountHttp& http_;
    const std::function<void()> succeeded_;
};
