#pragma once
#include <QString>
#include <optional>

class Secrets;

// The refresh token, kept in the keychain as one item (account "authgear-refresh-token") so that a sign-in
// survives restarts. The keychain is read at most once per run; after that this mirrors the item. When the
// keychain cannot take the token, the failure is logged and the token is kept in memory for this run only.
// Main thread only.
class RefreshTokenStore {
public:
    static constexpr auto account = "authgear-refresh-token";

    explicit RefreshTokenStore(Secrets& secrets) : secrets_(secrets) {}

    // The stored token, reading the keychain on first use.
    std::optional<QString> token();
    // Stores `token` (nothing happens when it is the token held already).
    void write(const QString& token);
    // Forgets the token and deletes the keychain item.
    void forget();

private:
    Secrets& secrets_;
    bool read_ = false;
    std::optional<QString> cached_;
};
