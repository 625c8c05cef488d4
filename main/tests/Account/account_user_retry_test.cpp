// A user that fails to load while none is known is tried again until one has loaded: after 15 s, the pause
// doubling up to 5 minutes, and at once after another request to the server gets through. The tries say
// nothing on the status line; the failure it shows goes once the user has loaded. Against the service peer,
// on virtual time: the moment each request leaves is read from the network it leaves by.
#include "account_fixture.hpp"

#include <QNetworkReply>
#include <QSignalSpy>

#include "Account/AccountTexts.hpp"
#include "support/qt_printers.hpp"

namespace {

using State = AccountStore::State;

// The network of the store under test: notes the virtual moment each request leaves, and how many are open.
class WatchedNetwork final : public QNetworkAccessManager {
public:
    explicit WatchedNetwork(const Clock& clock) : clock_(clock) {}

    struct Sent {
        double at;
        QString line;  // "GET /api/me"
    };
    std::vector<Sent> sent;
    int open = 0;

    // The moments the requests `line` left, in order.
    std::vector<double> moments(const QString& line) const {
        std::vector<double> found;
        for (const Sent& s : sent) {
            if (s.line == line) found.push_back(s.at);
        }
        return found;
    }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        const QByteArray verb = op == GetOperation    ? "GET"
                                : op == PostOperation ? "POST"
                                : op == PutOperation  ? "PUT"
                                : op == DeleteOperation ? "DELETE"
                                : request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        sent.push_back({clock_.monotonicSeconds(), QString::fromLatin1(verb) + u' ' + request.url().path()});
        ++open;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { --open; });
        return reply;
    }

private:
    const Clock& clock_;
};

class UserRetryTest : public AccountFixture {
protected:
    // A launch signed in with the peer's grant, over the watched network; its start-up reload is run and
    // answered.
    std::unique_ptr<AccountStore> launch(AccountStore::Timing timing = {}) {
        keepRefreshToken(peer.grant());
        auto store = std::make_unique<AccountStore>(
            peerConfig(), AccountStore::Services{settings, secrets, scheduler, clock, HttpClient(network), browser},
            timing);
        EXPECT_TRUE(spinUntil([&] { return !store->checkingKeyring(); }));  // only the checks after it count
        EXPECT_EQ(store->state(), State::signedIn);
        scheduler.runDue();
        settle();
        return store;
    }
    // Waits until every request sent has been answered, and the answers taken.
    void settle() { EXPECT_TRUE(spinUntil([&] { return network.open == 0; })); }
    std::size_t loads() const { return network.moments(QStringLiteral("GET /api/me")).size(); }

    WatchedNetwork network{clock};
};

TEST_F(UserRetryTest, AFailedLoadIsTriedAgainAfterAGrowingPauseUntilAUserHasLoaded) {
    peer.script({{"method", "GET"}, {"path", "/api/me"}, {"status", 503}, {"json", QJsonObject{{"message", "Maintenance"}}}});
    peer.script({{"method", "GET"}, {"path", "/api/me"}, {"status", 503}, {"json", QJsonObject{{"message", "Still down"}}},
                 {"times", 6}});
    const double start = clock.monotonicSeconds();
    auto store = launch();
    EXPECT_EQ(store->status(), "Maintenance");
    EXPECT_FALSE(store->hasUser());
    QSignalSpy statusTexts(store.get(), &AccountStore::statusTextChanged);

    // Six more failures, then the seventh try loads the user.
    for (const double pause : {15.0, 30.0, 60.0, 120.0, 240.0, 300.0, 300.0}) {
        SCOPED_TRACE(pause);
        const std::size_t before = loads();
        scheduler.advance(pause - 0.5);
        EXPECT_EQ(loads(), before) << "tried again too early";
        scheduler.advance(0.5);
        ASSERT_EQ(loads(), before + 1);
        settle();
    }
    std::vector<double> moments;
    for (const double at : network.moments("GET /api/me")) moments.push_back(at - start);
    EXPECT_EQ(moments, (std::vector<double>{0, 15, 45, 105, 225, 465, 765, 1065}));
    EXPECT_TRUE(store->hasUser());
    EXPECT_EQ(store->state(), State::signedIn);
    // The tries that failed said nothing; the launch's failure went once the user had loaded.
    EXPECT_EQ(statusTexts.count(), 1);
    EXPECT_EQ(store->status(), QString());

    // A user loaded: nothing more until the hourly reload, whose failure is not tried again.
    scheduler.advance(start + 3600 - 1 - clock.monotonicSeconds());
    EXPECT_EQ(loads(), 8u);
    peer.script({{"method", "GET"}, {"path", "/api/me"}, {"status", 503}});
    scheduler.advance(1);
    settle();  // the access token has expired meanwhile: the reload renews it first
    EXPECT_EQ(loads(), 9u);
    scheduler.advance(600);
    settle();
    EXPECT_EQ(loads(), 9u);
    EXPECT_TRUE(store->hasUser());
}

// However the load fails, whether on the way to the identity provider or to the account server, it is tried
// again after the first pause.
TEST_F(UserRetryTest, EveryKindOfFailureIsTriedAgain) {
    const struct {
        const char* name;
        QJsonObject script;
        QString status;  // what the launch's failure shows; empty: the network's own words
    } cases[] = {
        {"the provider answers 503", {{"path", "/oauth2/token"}, {"status", 503}}, AccountTexts::stillSignedIn},
        {"the provider's connection drops", {{"path", "/oauth2/token"}, {"drop", true}, {"times", 2}},
         AccountTexts::stillSignedIn},
        {"the server answers an HTML page", {{"path", "/api/me"}, {"status", 502}, {"body", "<html>Bad gateway</html>"}},
         "PedalWick answered 502"},
        {"the server answers without a user",
         {{"path", "/api/me"}, {"json", QJsonObject{{"account", QJsonObject{}}}}},
         "PedalWick's answer could not be read (user is missing)"},
        {"the server does not answer in time", {{"path", "/api/me"}, {"delay", 2}}, "The request timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.script(c.script);
        auto store = launch({.requestTimeoutMs = 1000});
        EXPECT_EQ(store->status(), c.status);
        EXPECT_FALSE(store->hasUser());
        scheduler.advance(14.5);
        EXPECT_FALSE(store->hasUser());
        scheduler.advance(0.5);
        settle();
        EXPECT_TRUE(store->hasUser());
        EXPECT_EQ(store->status(), QString());
    }
}

TEST_F(UserRetryTest, ARequestThatGetsThroughBringsTheNextTryAtOnce) {
    peer.script({{"path", "/oauth2/token"}, {"status", 503}, {"times", 100}});  // the provider is down at launch
    auto store = launch();
    ASSERT_EQ(store->status(), AccountTexts::stillSignedIn);
    QSignalSpy statusTexts(store.get(), &AccountStore::statusTextChanged);

    // The usage batch needs no sign-in and gets through: the load is tried at once, and fails again quietly.
    const std::size_t refreshes = network.moments("POST /oauth2/token").size();
    ASSERT_TRUE(send(*store, "POST", "api/usage", QByteArray("{}"), false));
    EXPECT_EQ(network.moments("POST /oauth2/token").size(), refreshes + 1);
    settle();
    EXPECT_FALSE(store->hasUser());
    EXPECT_EQ(statusTexts.count(), 0);
    // ... and the pause before the next try has grown.
    scheduler.advance(29.5);
    EXPECT_EQ(network.moments("POST /oauth2/token").size(), refreshes + 1);
    scheduler.advance(0.5);
    EXPECT_EQ(network.moments("POST /oauth2/token").size(), refreshes + 2);
    settle();

    // The provider is back; a request of another feature gets through long before the next try is due.
    peer.unscript("/oauth2/token");
    const double now = clock.monotonicSeconds();
    ASSERT_TRUE(send(*store, "GET", "api/territory"));
    settle();
    EXPECT_TRUE(store->hasUser());
    EXPECT_EQ(clock.monotonicSeconds(), now);
    EXPECT_EQ(store->status(), QString());
}

TEST_F(UserRetryTest, SigningOutEndsTheTries) {
    peer.script({{"path", "/oauth2/token"}, {"status", 503}, {"times", 100}});
    auto store = launch();
    ASSERT_FALSE(store->hasUser());
    store->signOut();
    const std::size_t sent = network.sent.size();  // the revocation included
    scheduler.advance(3000);
    settle();
    EXPECT_EQ(network.sent.size(), sent);
    EXPECT_EQ(store->state(), State::signedOut);
}

}  // namespace
