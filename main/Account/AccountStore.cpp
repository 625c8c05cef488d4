/*
 * Wires the account's parts together and holds the actions that involve several of them: routing
 * browser answers, signing out, deleting the account and wiping the session. Signals of the parts
 * are republished as the store's own, while the token part reaches back through three hooks given
 * to it at construction. Signing out, deletion and a refused renewal all end in clearSession().
 */
#include "Account/AccountStore.hpp"

#include "Account/AccountTexts.hpp"

// Members are built in the header's order, so operations_, absent from this list, exists before
// user_ receives it. The token hooks touch parts built after tokens_ and must not fire until all
// of them exist.
AccountStore::AccountStore(std::optional<AccountConfig> config, Services services, Timing timing, QObject* parent)
    : AccountStatus(parent),
      config_(std::move(config)),
      scheduler_(services.scheduler),
      openUrl_(std::move(services.openUrl)),
      timing_(timing),
      http_{services.http, timing_.requestTimeoutMs, this},
      tokens_(config_, services.secrets, services.settings, services.clock, http_, timing_.expiryMarginSeconds,
              {.clearSession = [this] { clearSession(); },
               .signInRefused = [this] { signInRefused(); },
               .signedInAtLaunch = [this] { scheduler_.post([this] { user_.reloadAtStart(); }); }}),
      requests_(config_, tokens_, http_, [this] { user_.requestSucceeded(); }),
      user_(requests_, tokens_, operations_, scheduler_, timing_),
      signIn_(config_, {tokens_, user_, operations_}, scheduler_, openUrl_, timing_),
      strava_({requests_, tokens_, user_, operations_}, scheduler_, openUrl_, timing_),
      upload_(requests_, operations_, scheduler_, services.clock, timing_, std::move(services.pushResult)),
      endpoints_(requests_, tokens_) {
    connect(&tokens_, &AccountTokens::statusChanged, this, &AccountStatus::statusChanged);
    connect(&user_, &AccountUser::userChanged, this, &AccountStore::userChanged);
    connect(&upload_, &AccountUpload::jobChanged, this, &AccountStore::jobChanged);
    connect(&operations_, &AccountOperations::busyChanged, this, &AccountStore::busyChanged);
    // Shares busyChanged because the signingIn property names that signal as its notifier.
    connect(&signIn_, &AccountSignIn::signingInChanged, this, &AccountStore::busyChanged);
    connect(&operations_, &AccountOperations::statusTextChanged, this, &AccountStore::statusTextChanged);
    // Comes after the connections, so that a change announced during the call is already passed
    // on.
    tokens_.loadKeyring();
    user_.reloadEvery(timing_.userReloadSeconds);
}

AccountStore::~AccountStore() = default;

// Compares the raw text, colon included: "pedalwick:x" matches, "pedalwicks:x" does not.
bool AccountStore::isCallback(const QString& address) {
    return address.startsWith(QLatin1String(AccountConfig::redirectScheme) + u':', Qt::CaseInsensitive);
}

bool AccountStore::receiveCallback(const QString& address) {
    if (!isCallback(address)) return false;
    const QUrl url(address, QUrl::StrictMode);
    tokens_.whenReady([this, url] { takeCallback(url); });
    return true;
}

void AccountStore::takeCallback(const QUrl& url) {
    // Nothing of an address that does not parse can be trusted, nor which operation it answers: the sign-in
    // that waits takes it as not matching its request.
    if (url.isValid() && url.host() != QLatin1String(AccountConfig::redirectHost)) return strava_.answer(url);
    signIn_.answer(url);
}

// The order matters: waiting browser operations are cancelled first, the token is revoked before
// clearSession() forgets it, and the status is set last so that it replaces whatever the cancelled
// operations reported.
void AccountStore::signOut() {
    tokens_.whenReady([this] {
        signIn_.end(Err{AccountError::cancelled()});
        strava_.end(Err{AccountError::cancelled()});
        tokens_.revokeRefreshToken();
        clearSession();
        operations_.setStatus(AccountTexts::signedOut);
    });
}

void AccountStore::deleteAccount() {
    run(AccountTexts::deleting, [this](Finish finish) {
        send("DELETE", QStringLiteral("api/me"), std::nullopt, true, [this, finish](AccountResult<QByteArray> answer) {
            // A failed request leaves the local sign-in untouched, so the user can try again.
            if (!answer) return finish(Err{answer.error()});
            tokens_.revokeRefreshToken();
            clearSession();
            finish(AccountTexts::deleted);
        });
    });
}

// Whichever request met the refusal (the launch's, a load tried again, the hourly reload, a job poll, another
// feature's), the rider learns that the sign-in is gone, in place of whatever failure the status showed.
void AccountStore::signInRefused() {
    clearSession();
    operations_.setStatus(AccountTexts::signInExpired);
}

// Leaves the status line and waiting browser answers to the caller. The state changes last, so
// whoever reacts to it finds the tokens, user, e-mail and job already forgotten.
void AccountStore::clearSession() {
    tokens_.forget();
    user_.forget();
    tokens_.setEmail(QString());
    upload_.forgetJob();
    tokens_.setState(config_ ? State::signedOut : State::notConfigured);
}
