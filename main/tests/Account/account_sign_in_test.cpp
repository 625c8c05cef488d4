// Signing in through the browser against the service peer's identity provider: the authorize address with
// its PKCE challenge and state, the answer the browser brings back, the code exchanged with the verifier the
// provider checks; answers that do not match, cancelling, and signing out with the revocation.
#include "account_fixture.hpp"

#include <QRegularExpression>
#include <QUrlQuery>

#include "Account/AccountTexts.hpp"
#include "App/HandedOverArguments.hpp"
#include "support/log_capture.hpp"
#include "support/memory_secrets.hpp"
#include "support/qt_printers.hpp"

namespace {

using State = AccountStore::State;

// Stands in for the browser: addresses the store wants opened are collected in `opened`, and
// success is reported at once. A test then fetches the provider's redirect for such an address and
// passes it, changed or not, to `receiveCallback`, which is the way a real answer comes back.
class SignInTest : public AccountFixture {
protected:
    SignInTest() {
        browser = [this](const QUrl& url, Opened done) {
            opened.append(url);
            done(true);
        };
    }
    // The authorize address the store opened last, and the answer the provider redirects the browser to.
    QUrlQuery authorizeQuery() const { return QUrlQuery(opened.last()); }
    // Needs a page opened before, since `last()` must not be called on an empty list.
    QUrl providerAnswer() { return redirectOf(opened.last()); }
    // The answer with `item` set to `value` (removed when empty).
    static QUrl with(QUrl url, const QString& item, const QString& value) {
        // QUrlQuery is a copy, so the changed query has to be set on the address again. Removing
        // the item first means it is replaced, not added a second time: "forged" becomes the only
        // `state`.
        QUrlQuery query(url);
        query.removeAllQueryItems(item);
        if (!value.isEmpty()) query.addQueryItem(item, value);
        url.setQuery(query);
        return url;
    }

    QList<QUrl> opened;
};

TEST_F(SignInTest, ASignInEndsSignedInWithTheCodeExchangedForItsVerifier) {
    auto store = makeStore(peerConfig());
    store->signIn();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(store->signingIn());
    EXPECT_TRUE(store->busy());
    EXPECT_EQ(store->status(), AccountTexts::signingIn);

    const QUrl address = opened.last();
    EXPECT_EQ(address.path(), "/oauth2/authorize");
    const QUrlQuery query = authorizeQuery();
    QStringList names;
    for (const auto& item : query.queryItems()) names << item.first;
    // The list is compared as a whole, which fixes the order of the parameters and rules out extra
    // ones.
    EXPECT_EQ(names, (QStringList{"client_id", "redirect_uri", "response_type", "scope", "code_challenge",
                                  "code_challenge_method", "state"}));
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded),
              QStringLiteral("openid offline_access ") + AccountConfig::fullAccessScope);
    // The challenge is a SHA-256 hash of 32 bytes: 256 bits at 6 bits a character, without
    // padding, make 43 characters. By the same count the 22 characters of the state hold 16 bytes.
    EXPECT_EQ(query.queryItemValue("code_challenge").size(), 43);
    EXPECT_EQ(query.queryItemValue("state").size(), 22);
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), AccountConfig::redirectURI);

    const QUrl answer = providerAnswer();
    // The call only takes the answer over; exchanging the code and loading the user go on
    // afterwards. The store stays busy until both are done, which is why `hasUser` holds as soon
    // as the wait ends.
    EXPECT_TRUE(store->receiveCallback(answer));
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->status(), AccountTexts::signedIn);
    EXPECT_EQ(store->state(), State::signedIn);
    EXPECT_TRUE(store->hasUser());
    EXPECT_EQ(store->email(), "rider@example.com");
    EXPECT_FALSE(store->signingIn());

    // The provider checked the verifier against the challenge; the verifier matches what the store sent.
    const QJsonArray requests = peer.requests();
    // The code exchange is the second request the peer received. Hashing the verifier sent there
    // must give the challenge sent earlier in the authorize address.
    const QUrlQuery exchange(requests[1]["body"].toString());
    EXPECT_EQ(exchange.queryItemValue("grant_type"), "authorization_code");
    EXPECT_EQ(Pkce::challengeOf(exchange.queryItemValue("code_verifier", QUrl::FullyDecoded)),
              query.queryItemValue("code_challenge"));
    // With no token in the keychain, "none" is looked up instead, which is not among the issued
    // tokens, so the check fails.
    EXPECT_TRUE(peer.issuedTokens().contains(keychainToken().value_or("none")));
}

// Each case spoils one thing in an otherwise right answer. A wrong or absent state counts as a
// mismatch; with the right state but no code, the provider's `error_description` is shown if there
// is one, and a general text if not. An empty value in the table removes the item.
TEST_F(SignInTest, AnAnswerThatIsNotTheExpectedOneSendsNoTokenRequest) {
    struct Case {
        const char* name;
        QString item;
        QString value;
        QString errorDescription;
        QString status;
    };
    const std::vector<Case> cases{
        {"another state", "state", "forged", {}, AccountTexts::signInMismatch},
        {"no state", "state", {}, {}, AccountTexts::signInMismatch},
        {"no code", "code", {}, {}, AccountTexts::signInNotCompleted},
        {"no code, a reason", "code", {}, "The user denied access", "The user denied access"},
    };
    auto store = makeStore(peerConfig());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->signIn();
        QUrl answer = with(providerAnswer(), c.item, c.value);
        if (!c.errorDescription.isEmpty()) answer = with(answer, "error_description", c.errorDescription);
        const int before = requestLines().count("POST /oauth2/token");
        EXPECT_TRUE(store->receiveCallback(answer));
        // No waiting here: a refused answer ends the sign-in within the call. The same store can
        // then start the next case.
        EXPECT_FALSE(store->busy());
        EXPECT_EQ(store->status(), c.status);
        EXPECT_EQ(requestLines().count("POST /oauth2/token"), before);
        EXPECT_EQ(store->state(), State::signedOut);
        EXPECT_EQ(keychainToken(), std::nullopt);
    }
}

// The state ties an answer to its sign-in. The second press makes a new state, so the answer to
// the first page no longer fits and is dropped without ending the sign-in that is waiting.
TEST_F(SignInTest, PressingAgainStartsAFreshSignInAndTheGivenUpOnesAnswerChangesNothing) {
    auto store = makeStore(peerConfig(), AccountStore::Timing{.signInWaitSeconds = 300});
    store->signIn();
    const QUrl late = providerAnswer();
    store->signIn();  // pressed again: the waiting sign-in is given up and a fresh one opens
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(QUrlQuery(opened[0]).queryItemValue("state"), QUrlQuery(opened[1]).queryItemValue("state"));
    EXPECT_TRUE(store->signingIn());
    EXPECT_TRUE(store->busy());
    EXPECT_EQ(store->status(), AccountTexts::signingIn);
    // `true` means that the address was taken as one of the application's own, not that it had an
    // effect.
    EXPECT_TRUE(store->receiveCallback(late));  // the first page's answer, late: dropped
    EXPECT_TRUE(store->signingIn());
    EXPECT_FALSE(requestLines().contains("POST /oauth2/token"));
    EXPECT_TRUE(store->receiveCallback(providerAnswer()));
    ASSERT_TRUE(spinUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->status(), AccountTexts::signedIn);

    store->signOut();
    store->signIn();
    EXPECT_TRUE(store->signingIn());
    // The clock moves by exactly the 300 s the store was told to wait, and `runDue` lets the timer
    // fire. A wait that runs out is treated as cancelled: the status is emptied and no failure is
    // shown.
    clock.advance(300);
    scheduler.runDue();
    EXPECT_FALSE(store->signingIn());
    EXPECT_EQ(store->status(), QString());
    EXPECT_EQ(store->state(), State::signedOut);
}

// However the browser's answer is spelled or mangled, an address of the application's scheme goes to the
// waiting sign-in, which refuses what it cannot read; its code never reaches the log.
TEST_F(SignInTest, AHandedOverAnswerInAnyLetterCaseOrShapeReachesTheSignInAndIsNeverLogged) {
    // The addresses are kept as plain text because some are not valid URLs, such as the one with a
    // space in the host or the one with an unclosed bracket. None carries the state of the waiting
    // sign-in, so they share one outcome, the mismatch.
    const QString cases[] = {
        "pedalwick://oauth-callback?code=SECRET-CODE&state=x%zz",
        "PEDALWICK://OAUTH-CALLBACK?code=SECRET-CODE&state=%",
        "PEDALWICK://oauth-callback?code=SECRET-CODE&state=forged",
        "PedalWick://oauth-callback#code=SECRET-CODE%%",
        "pEdAlWiCk:oauth-callback?code=SECRET-CODE&state=x%zz",
        "pedalwick://oauth callback?code=SECRET-CODE",
        "pedalwick://[oauth-callback?code=SECRET-CODE",
    };
    auto store = makeStore(peerConfig());
    for (const QString& argument : cases) {
        SCOPED_TRACE(argument.toStdString());
        // The capture begins before the sign-in and takes even the lowest level, so a trace
        // message holding the code would be found too.
        testing_support::LogCapture capture(logging::LogLevel::Trace);
        store->signIn();
        ASSERT_TRUE(store->signingIn());
        // The address comes after an unrelated switch, so it has to be found among the arguments
        // and not just taken from the front.
        takeHandedOverArguments({QStringLiteral("--simulate"), argument}, *store);
        EXPECT_FALSE(store->signingIn());
        EXPECT_EQ(store->status(), AccountTexts::signInMismatch);
        for (const std::string& message : capture.messages()) {
            EXPECT_EQ(message.find("SECRET-CODE"), std::string::npos) << message;
        }
    }
    EXPECT_FALSE(requestLines().contains("POST /oauth2/token"));
}

TEST_F(SignInTest, WhileTheKeychainIsLockedTheSignInAndAHandedOverAnswerWaitForIt) {
    // Declared before the store, so it is destroyed after it; the store uses these secrets for as
    // long as it lives. The store is built by hand here to be given them.
    MemorySecrets locked;
    locked.holdReads = true;
    auto store = std::make_unique<AccountStore>(
        peerConfig(), AccountStore::Services{settings, locked, scheduler, clock, HttpClient(session), browser},
        AccountStore::Timing{});
    // With the read of the keychain still open, the store does not know whether it is signed in.
    // Both the press and the answer are kept, and nothing shows yet: no page, no status.
    store->signIn();
    EXPECT_TRUE(store->receiveCallback(QStringLiteral("pedalwick://oauth-callback?code=c&state=%zz")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(store->signingIn());
    EXPECT_EQ(store->status(), QString());

    // Once the keychain answered, the sign-in starts and the answer kept meanwhile reaches it.
    locked.answerHeldReads();
    // Both kept steps ran in their order during the call above: the sign-in opened its page, then
    // the answer met it. Its state `%zz` does not match, so the sign-in is over already.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(store->signingIn());
    EXPECT_EQ(store->status(), AccountTexts::signInMismatch);
}

// Without a configuration, signing in and opening the settings do nothing and leave no status. A
// browser that fails to open is reported, and the sign-in does not go on waiting for an answer
// that cannot come.
TEST_F(SignInTest, WithoutConfigurationOrBrowserNothingStarts) {
    auto unconfigured = makeStore(std::nullopt);
    unconfigured->signIn();
    unconfigured->openLoginSettings();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(unconfigured->status(), QString());

    // Replaced before the store is made, as the store is handed its browser on creation.
    browser = [](const QUrl&, Opened done) { done(false); };
    auto store = makeStore(peerConfig());
    store->signIn();
    EXPECT_EQ(store->status(), AccountTexts::signInWindowFailed);
    EXPECT_FALSE(store->signingIn());
}

TEST_F(SignInTest, SignOutRevokesTheRefreshTokenAndSettingsOpenInTheBrowser) {
    auto store = signedInStore();
    // Read first, because signing out empties the keychain at once. The revocation at the provider
    // follows in the background and is waited for below.
    const QString refresh = keychainToken().value_or("none");
    store->signOut();
    EXPECT_EQ(store->status(), AccountTexts::signedOut);
    EXPECT_EQ(store->state(), State::signedOut);
    EXPECT_EQ(keychainToken(), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return peer.state()["revoked"].toArray().contains(refresh); }));

    store->openLoginSettings();
    // One page in total: `signedInStore` signs in without going through the browser.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.last(), peer.url("/settings"));
}

TEST(Pkce, ValuesAreFreshBase64UrlAndTheChallengeIsTheVerifiersHash) {
    const auto a = Pkce::make();
    const auto b = Pkce::make();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->verifier, b->verifier);
    // 32 bytes in base64url without padding give 43 characters, the shortest verifier that PKCE
    // allows. The pattern then checks verifier, state and challenge in one go; it has no `+`, `/`
    // or `=`, which would need escaping in a query.
    EXPECT_EQ(a->verifier.size(), 43);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]+$").match(a->verifier + a->state + a->challenge).hasMatch());
    // The example of the PKCE standard.
    EXPECT_EQ(Pkce::challengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

}  // namespace
