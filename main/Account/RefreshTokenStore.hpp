#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Secrets;

// The refresh token, kept in the keychain as one item (account "authgear-refresh-token") so that a sign-in
// survives restarts. The keychain is read once per run, by `load`, without waiting for it; after that this
// mirrors the item. When the keychain cannot take the token, the failure is logged and the token is kept in
// memory for this run only. Main thread only.
class RefreshTokenStore {
public:
    static constexpr auto account = "authgear-refresh-token";

    explicit RefreshTokenStore(Secrets& secrets) : secrets_(secrets) {}

    // Reads the keychain; `ready` runs once it answered (perhaps before this returns). A token written or
    // forgotten meanwhile wins over what the keychain answers.
    void load(std::function<void()> ready);
    // The stored token; none before the keychain answered.
    std::optional<QString> token() const { return cached_; }
    // Stores `token` (nothing happens when it is the token held already).
    void write(const QString& token);
    // Forgets the token and deletes the keychain item.
    void forget();

private:
    Secrets& secrets_;
    bool known_ = false;  // the keychain answered, or this run wrote or forgot the token
    std::optional<QString> cached_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
