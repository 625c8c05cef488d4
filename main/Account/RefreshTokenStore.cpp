#include "Account/RefreshTokenStore.hpp"

#include "Account/AccountTexts.hpp"
#include "Support/AppLog.hpp"
#include "Support/Secrets.hpp"

namespace {
const QString key = QString::fromLatin1(RefreshTokenStore::account);
}

std::optional<QString> RefreshTokenStore::token() {
    if (!read_) {
        cached_ = secrets_.read(key);
        read_ = true;
    }
    return cached_;
}

void RefreshTokenStore::write(const QString& token) {
    if (read_ && cached_ == token) return;
    cached_ = token;
    read_ = true;
    secrets_.write(key, token, [](int error) {
        if (error != 0) appError("account", AccountTexts::keychainWriteFailed(error));
    });
}

void RefreshTokenStore::forget() {
    cached_.reset();
    read_ = true;
    secrets_.remove(key);
}
