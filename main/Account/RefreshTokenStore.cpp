/*
 * Mirrors one keychain item in memory: changes reach the copy first and the keychain after, and
 * `known_` marks when the copy counts.
 */
#include "Account/RefreshTokenStore.hpp"

#include "Account/AccountTexts.hpp"
#include "Support/AppLog.hpp"
#include "Support/Secrets.hpp"

namespace {
const QString key = QString::fromLatin1(RefreshTokenStore::account);
}

void RefreshTokenStore::load(std::function<void()> ready) {
    secrets_.read(key, [this, alive = std::weak_ptr<bool>(alive_), ready = std::move(ready)](std::optional<QString> stored) {
        if (alive.expired()) return;  // this store is gone
        if (!known_) cached_ = std::move(stored);
        known_ = true;
        if (ready) ready();
    });
}

void RefreshTokenStore::write(const QString& token) {
    if (known_ && cached_ == token) return;
    cached_ = token;
    known_ = true;
    secrets_.write(key, token, [](int error) {
        if (error != 0) appError("account", AccountTexts::keychainWriteFailed(error));
    });
}

void RefreshTokenStore::forget() {
    cached_.reset();
    // Marks the empty copy as final, so that a read still under way cannot bring the forgotten
    // token back.
    known_ = true;
    secrets_.remove(key);
}
