// Signing in through the browser (authorization code with PKCE, the answer coming back as a
// "pedalwick://oauth-callback" address handed over by a later launch), signing out and the identity
// provider's settings page.
#include <QPointer>
#include <QUrlQuery>

#include "Account/AccountStore.hpp"
#include "Account/AccountTexts.hpp"
#include "Account/CallbackQuery.hpp"

bool AccountStore::isCallback(const QString& address) {
    return address.startsWith(QLatin1String(AccountConfig::redirectScheme) + u':', Qt::CaseInsensitive);
}

QUrl AccountStore::authorizeUrl(const Pkce& values) const {
    QUrl url = providerUrl(QStringLiteral("oauth2/authorize"));
    QUrlQuery query;
    query.setQueryItems({
        {QStringLiteral("client_id"), config_->clientID},
        {QStringLiteral("redirect_uri"), QString::fromLatin1(AccountConfig::redirectURI)},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), QStringLiteral("openid offline_access ") + QLatin1String(AccountConfig::fullAccessScope)},
        {QStringLiteral("code_challenge"), values.challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), values.state},
    });
    // Every reserved character of a value is encoded, so a client id or scope can never split the query.
    QString encoded;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty()) encoded += u'&';
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    }
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

void AccountStore::signIn() {
    if (!config_) return;
    whenReady([this] {
        // Pressed again while a sign-in waits: its page was perhaps closed (the browser does not say so).
        if (pendingSignIn_) {
            givenUpSignIns_.append(pendingSignIn_->values.state);
            if (givenUpSignIns_.size() > 8) givenUpSignIns_.removeFirst();
            endPendingSignIn(Err{AccountError::cancelled()});
        }
        startSignIn();
    });
}

void AccountStore::startSignIn() {
    run(AccountTexts::signingIn, [this](Finish finish) {
        const auto values = Pkce::make();
        if (!values) return finish(Err{AccountError::message(AccountTexts::noSecureRandom)});
        const QUrl address = authorizeUrl(*values);
        if (!address.isValid() || !AccountConfig::usableAddress(address)) {
            return finish(Err{AccountError::message(AccountTexts::badSignInAddress)});
        }
        if (!openUrl_) return finish(Err{AccountError::message(AccountTexts::signInWindowFailed)});
        const quint64 attempt = ++signInAttempt_;
        pendingSignIn_ = PendingSignIn{*values, std::move(finish), scheduler_.after(timing_.signInWaitSeconds, [this] {
                                           endPendingSignIn(Err{AccountError::cancelled()});
                                       })};
        emit busyChanged();  // `signingIn` follows
        openUrl_(address, [self = QPointer<AccountStore>(this), attempt](bool opened) {
            // The desktop found no browser: nobody will answer this sign-in.
            if (self && !opened && self->signInAttempt_ == attempt) {
                self->endPendingSignIn(Err{AccountError::message(AccountTexts::signInWindowFailed)});
            }
        });
    });
}

void AccountStore::endPendingSignIn(AccountResult<QString> outcome) {
    if (!pendingSignIn_) return;
    const Finish finish = std::move(pendingSignIn_->finish);
    pendingSignIn_.reset();
    finish(std::move(outcome));
    emit busyChanged();  // `signingIn` follows
}

bool AccountStore::receiveCallback(const QString& address) {
    if (!isCallback(address)) return false;
    const QUrl url(address, QUrl::StrictMode);
    whenReady([this, url] { takeCallback(url); });
    return true;
}

void AccountStore::takeCallback(const QUrl& url) {
    // Nothing of an address that does not parse can be trusted, nor which operation it answers: the sign-in
    // that waits takes it as not matching its request.
    if (url.isValid() && url.host() != QLatin1String(AccountConfig::redirectHost)) return completeConnect(url);
    if (!pendingSignIn_) return;  // an answer nobody waits for (a sign-in that was cancelled): dropped
    if (url.isValid()) {
        const auto state = firstQueryValue(url, QStringLiteral("state"));
        if (state && givenUpSignIns_.contains(*state)) return;  // a given-up sign-in's answer: dropped
    }
    const Pkce values = pendingSignIn_->values;
    Finish finish = std::move(pendingSignIn_->finish);
    pendingSignIn_.reset();
    emit busyChanged();
    if (!url.isValid()) return finish(Err{AccountError::message(AccountTexts::signInMismatch)});
    completeSignIn(values, url, std::move(finish));
}

void AccountStore::completeSignIn(const Pkce& values, const QUrl& callback, Finish finish) {
    if (firstQueryValue(callback, QStringLiteral("state")) != values.state) {
        return finish(Err{AccountError::message(AccountTexts::signInMismatch)});
    }
    const auto code = firstQueryValue(callback, QStringLiteral("code"));
    if (!code) {
        return finish(Err{AccountError::message(
            firstQueryValue(callback, QStringLiteral("error_description")).value_or(AccountTexts::signInNotCompleted))});
    }
    tokenRequest({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                  {QStringLiteral("code"), *code},
                  {QStringLiteral("redirect_uri"), QString::fromLatin1(AccountConfig::redirectURI)},
                  {QStringLiteral("client_id"), config_->clientID},
                  {QStringLiteral("code_verifier"), values.verifier}},
                 [this, finish](AccountResult<Unit> exchanged) {
                     if (!exchanged) return finish(Err{exchanged.error()});
                     setState(State::signedIn);
                     loadUser([finish](AccountResult<Unit> loaded) {
                         if (!loaded) return finish(Err{loaded.error()});
                         finish(AccountTexts::signedIn);
                     });
                 });
}

void AccountStore::signOut() {
    whenReady([this] {
        endPendingSignIn(Err{AccountError::cancelled()});
        endPendingConnect(Err{AccountError::cancelled()});
        revokeRefreshToken();
        clearSession();
        setStatus(AccountTexts::signedOut);
    });
}

void AccountStore::openLoginSettings() {
    if (!config_ || !openUrl_) return;
    openUrl_(providerUrl(QStringLiteral("settings")), [](bool) {});
}
