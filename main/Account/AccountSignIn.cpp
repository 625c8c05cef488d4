/*
 * Runs one browser sign-in from the key press to the loaded user. signIn() waits for the token
 * store, start() builds the address and parks the operation's finish callback in pending_, and
 * then either answer() or end() takes it out again. Only answer() goes on to complete(), which
 * trades the code for tokens and loads the user. Whoever empties pending_ owns the callback from
 * then on, so an outcome arriving later finds nothing to report to.
 */
#include "Account/AccountSignIn.hpp"

#include <QPointer>
#include <QUrlQuery>

#include "Account/AccountTexts.hpp"
#include "Account/AccountTokens.hpp"
#include "Account/AccountUser.hpp"
#include "Account/CallbackQuery.hpp"

// Dereferences config_ unchecked, relying on the guard in signIn(). In the encoded query a "://"
// inside a value becomes "%3A%2F%2F" and a space "%20".
QUrl AccountSignIn::authorizeUrl(const Pkce& values) const {
    QUrl url = parts_.tokens.providerUrl(QStringLiteral("oauth2/authorize"));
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
    // StrictMode takes the text as already encoded instead of repairing it; start() checks the
    // validity of the result before it is opened.
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

void AccountSignIn::signIn() {
    if (!config_) return;
    parts_.tokens.whenReady([this] {
        // Pressed again while a sign-in waits: its page was perhaps closed (the browser does not say so).
        if (pending_) {
            // The state has to be noted before end(), which destroys pending_ and the values in
            // it.
            givenUp_.append(pending_->values.state);
            // At most eight are kept: a ninth pushes out the oldest, whose answer would then no
            // longer be recognised here and would fail the state check in complete().
            if (givenUp_.size() > 8) givenUp_.removeFirst();
            end(Err{AccountError::cancelled()});
        }
        start();
    });
}

// The early returns finish the operation before pending_ is set, so they leave nothing to undo and
// send no signingInChanged.
void AccountSignIn::start() {
    parts_.operations.run(AccountTexts::signingIn, [this](AccountOperations::Finish finish) {
        const auto values = Pkce::make();
        if (!values) return finish(Err{AccountError::message(AccountTexts::noSecureRandom)});
        const QUrl address = authorizeUrl(*values);
        if (!address.isValid() || !AccountConfig::usableAddress(address)) {
            return finish(Err{AccountError::message(AccountTexts::badSignInAddress)});
        }
        if (!openUrl_) return finish(Err{AccountError::message(AccountTexts::signInWindowFailed)});
        const quint64 attempt = ++attempt_;
        // Set before the browser is asked, because end() does nothing without a pending sign-in
        // and a refusal could come back during the openUrl_ call itself.
        pending_ = Pending{*values, std::move(finish), scheduler_.after(timing_.signInWaitSeconds, [this] {
                               end(Err{AccountError::cancelled()});
                           })};
        emit signingInChanged();
        // The guarded pointer covers an answer that outlives this object, the number one that
        // outlives its attempt: a failure reported for attempt 3 is ignored once attempt_ is 4.
        openUrl_(address, [self = QPointer<AccountSignIn>(this), attempt](bool opened) {
            // The desktop found no browser: nobody will answer this sign-in.
            if (self && !opened && self->attempt_ == attempt) {
                self->end(Err{AccountError::message(AccountTexts::signInWindowFailed)});
            }
        });
    });
}

// Empties pending_ before calling finish, so code run by the callback already sees signingIn() as
// false and may call back in here without finishing twice.
void AccountSignIn::end(AccountResult<QString> outcome) {
    if (!pending_) return;
    const AccountOperations::Finish finish = std::move(pending_->finish);
    pending_.reset();
    finish(std::move(outcome));
    emit signingInChanged();
}

void AccountSignIn::answer(const QUrl& url) {
    if (!pending_) return;  // an answer nobody waits for (a sign-in that was cancelled): dropped
    if (url.isValid()) {
        const auto state = firstQueryValue(url, QStringLiteral("state"));
        if (state && givenUp_.contains(*state)) return;  // a given-up sign-in's answer: dropped
    }
    // Copied out because the reset below destroys them, while complete() still needs the state and
    // the verifier.
    const Pkce values = pending_->values;
    AccountOperations::Finish finish = std::move(pending_->finish);
    pending_.reset();
    emit signingInChanged();
    if (!url.isValid()) return finish(Err{AccountError::message(AccountTexts::signInMismatch)});
    complete(values, url, std::move(finish));
}

// Checks the state before reading anything else, so an error description is shown only from an
// answer to this very request. An answer with no state at all counts as a mismatch too.
void AccountSignIn::complete(const Pkce& values, const QUrl& callback, AccountOperations::Finish finish) {
    if (firstQueryValue(callback, QStringLiteral("state")) != values.state) {
        return finish(Err{AccountError::message(AccountTexts::signInMismatch)});
    }
    const auto code = firstQueryValue(callback, QStringLiteral("code"));
    if (!code) {
        return finish(Err{AccountError::message(
            firstQueryValue(callback, QStringLiteral("error_description")).value_or(AccountTexts::signInNotCompleted))});
    }
    // The provider compares redirect_uri with the one sent in authorizeUrl() and hashes the
    // verifier to match the challenge, so both must belong to the same attempt.
    parts_.tokens.tokenRequest({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                {QStringLiteral("code"), *code},
                                {QStringLiteral("redirect_uri"), QString::fromLatin1(AccountConfig::redirectURI)},
                                {QStringLiteral("client_id"), config_->clientID},
                                {QStringLiteral("code_verifier"), values.verifier}},
                               [this, finish](AccountResult<Unit> exchanged) {
                                   if (!exchanged) return finish(Err{exchanged.error()});
                                   // Set before the user is loaded: a load that fails reports its
                                   // error, but this path does not take the signed-in state back.
                                   parts_.tokens.setState(AccountState::signedIn);
                                   parts_.user.load([finish](AccountResult<Unit> loaded) {
                                       if (!loaded) return finish(Err{loaded.error()});
                                       finish(AccountTexts::signedIn);
                                   });
                               });
}

void AccountSignIn::openSettings() {
    if (!config_ || !openUrl_) return;
    openUrl_(parts_.tokens.providerUrl(QStringLiteral("settings")), [](bool) {});
}
