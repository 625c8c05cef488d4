/*
 * Builds and drives the stores that the push tests share: the peer stands in for the network, the
 * scheduler for time, and a folder in the temporary root for the journal's home. A test launches
 * the sensor store and the account store, puts a popover or a view over them, and then rides.
 * Popover and view hold on to both stores, so a store is replaced after they are gone. Network
 * answers and journal writes happen in real time while timers run on virtual time, so helpers
 * either spin until a condition holds or, as pass() does, alternate between the two.
 */
#include "push_flow.hpp"

#include <QJsonDocument>
#include <QNetworkReply>

#include "Account/RefreshTokenStore.hpp"
#include "Support/Network.hpp"
#include "support/barrier.hpp"
#include "support/find_item.hpp"

namespace {

// Whether a request to the peer, of the account's session or of the webhook's (the process's shared one),
// still waits for its answer.
bool askingPeer(QNetworkAccessManager& session, const QUrl& peer) {
    // A reply is a child of the manager that made it and may outlive its answer there, so finished
    // ones are skipped. Comparing ports tells the peer's requests from requests to other
    // addresses.
    for (QNetworkAccessManager* manager : {&session, &sharedNetwork()}) {
        for (const QNetworkReply* reply : manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
            if (!reply->isFinished() && reply->url().port() == peer.port()) return true;
        }
    }
    return false;
}

}  // namespace

PushFlowTest::PushFlowTest() {
    // Set before a test body runs, hence before any store exists. A test that wants no webhook
    // unsets the endpoint again before it launches.
    qputenv("PEDALWICK_PUSH_ENDPOINT", peer.url(QStringLiteral("/hook")).toString().toUtf8());
    qunsetenv("PEDALWICK_PUSH_TOKEN");
}

PushFlowTest::~PushFlowTest() {
    // What uses the stores goes first, then the stores, then the journal's last writes are
    // awaited, while the temporary folder they go to still exists.
    window.reset();
    help.reset();
    view.reset();
    popover.reset();
    account.reset();
    sensors.reset();
    if (journal) journal->waitUntilWritten();
    qunsetenv("PEDALWICK_PUSH_ENDPOINT");
}

void PushFlowTest::launchSensors() {
    popover.reset();
    sensors.reset();
    // The old journal has to finish writing before another one opens the same folder, or the new
    // launch could miss what the last one recorded. A view is not dropped here: a test that has
    // one resets it before calling.
    if (journal) journal->waitUntilWritten();
    journal = std::make_unique<WorkoutJournal>(root.filePath(QStringLiteral("journal")), scheduler);
    central = std::make_unique<SimulatedCentral>(scheduler, clock);
    simcatalog::addStandardDevices(*central, false);
    // This local hides the fixture's member of the same name.
    WorkoutServices services;
    services.journal = journal.get();
    sensors = std::make_unique<SensorStore>(*central, settings, clock, scheduler, services);
    scheduler.advance(1);
    sensors->connectDevice(simcatalog::trainer());
    scheduler.advance(10);
}

void PushFlowTest::launchAccount(std::optional<QJsonObject> user, bool untilTheUserLoads) {
    popover.reset();
    view.reset();
    // Without a stored refresh token the account starts signed out. With a user, the peer grants a
    // token and it is stored under the key the account store reads.
    secrets.values.clear();
    if (user) {
        peer.configure({{"user", *user}});
        secrets.values[QString::fromLatin1(RefreshTokenStore::account)] = peer.grant();
    }
    const AccountConfig config{peer.url(QStringLiteral("/")), QStringLiteral("pedalwick-test-client"),
                               peer.url(QStringLiteral("/"))};
    // No browser opens: the address is kept for signIn() and the account is told that opening it
    // worked.
    const OpenUrl browser = [this](const QUrl& url, Opened done) {
        signInPages << url;
        done(true);
    };
    account = std::make_unique<AccountStore>(
        config, AccountStore::Services{settings, secrets, scheduler, clock, HttpClient(session), browser},
        AccountStore::Timing{});
    scheduler.runDue();
    if (user && untilTheUserLoads) {
        // A failed ASSERT here leaves this helper but not the calling test, as in the other
        // helpers.
        ASSERT_TRUE(spinUntil([&] { return account->hasUser(); }));
    }
}

void PushFlowTest::signIn() {
    // Pages from earlier sign-ins stay in the list, so the wait is for one more than there were.
    const qsizetype pages = signInPages.size();
    account->signIn();
    ASSERT_TRUE(spinUntil([&] { return signInPages.size() > pages; }));
    QNetworkRequest request(signInPages.last());
    // Left to follow redirects, Qt would request the callback address itself. Unfollowed, the
    // address stays in the Location header and can be handed to the account.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> page(session.get(request));
    ASSERT_TRUE(spinUntil([&] { return page->isFinished(); }));
    ASSERT_TRUE(account->receiveCallback(QString::fromUtf8(page->rawHeader("Location"))));
    ASSERT_TRUE(spinUntil([&] { return account->signedIn() && account->hasUser() && !account->busy(); }));
}

void PushFlowTest::makePopover() {
    popover = std::make_unique<PushPopover>(PushPopover::Dependencies{
        *sensors, account.get(),
        [this](usage::UsageOutcome outcome) { outcomes << QString::fromUtf8(usage::outcome_label(outcome).data()); },
        [this](const QUrl& url) {
            opened << url;
            return true;
        },
        [this] { ++closes; },
        [this](const QByteArray& report) {
            reports << QString::fromUtf8(report);
            account->sendEquipmentReport(QString::fromUtf8(report));
        }});
}

void PushFlowTest::makeView() {
    // makeView() may run several times in one test, but the log is started once.
    if (!logStarted) log.start();
    logStarted = true;
    settings.set(QStringLiteral("onboardingVersion"), 1);
    view = std::make_unique<ContentView>(ContentView::Dependencies{
        scheduler, clock, settings, log, quit, services, *sensors, sensors.get(), account.get(), sensors.get(),
        account.get(), [this](const QUrl& url) {
            opened << url;
            return true;
        }});
    help = std::make_unique<HelpMenu>(settings, services, [](const QUrl&) {});
    help->setSensors(sensors.get());
}

void PushFlowTest::showPopover() {
    show(R"(
        PixelBox {
            x: 20; y: 20
            fill: Theme.voidColor
            PushPopoverView { objectName: "popover"; model: root.model }
        }
        property PushPopover model
    )", 480, 760, {{"model", QVariant::fromValue(popover.get())}});
}

void PushFlowTest::showMainWindow(int width, int height) {
    showModuleFile(QStringLiteral("Main.qml"),
                   {{"view", QVariant::fromValue(view.get())}, {"help", QVariant::fromValue(help.get())}});
    ASSERT_TRUE(window);
    window->resize(width, height);
    // A resize can take effect later than the call, so the size is awaited before anything is
    // measured or clicked.
    ASSERT_TRUE(spinUntil([&] { return window->width() == width && window->height() == height; }));
}

void PushFlowTest::ride(double seconds) {
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(seconds);
    sensors->stopWorkout();
    ASSERT_TRUE(sensors->hasPendingPush());
}

void PushFlowTest::configureJob(const QStringList& statuses, const QString& error) {
    // The space and the slash in the id show whether it is escaped when it becomes part of a path:
    // "job%201%2F2".
    peer.configure({{"job", QJsonObject{{"id", "job 1/2"}, {"statuses", QJsonArray::fromStringList(statuses)},
                                        {"error", error}, {"url", "https://www.strava.com/activities/9"}}}});
}

QStringList PushFlowTest::requestLines() {
    QStringList lines;
    for (const QJsonValue& request : peer.requests()) {
        lines << request[QStringLiteral("method")].toString() + u' ' + request[QStringLiteral("path")].toString();
    }
    return lines;
}

QJsonObject PushFlowTest::lastBody(const QString& path) {
    QJsonObject body;
    // Later matches overwrite earlier ones. With no match, or a body that is not a JSON object,
    // the result is an empty object.
    for (const QJsonValue& request : peer.requests()) {
        if (request[QStringLiteral("path")].toString() == path) {
            body = QJsonDocument::fromJson(request[QStringLiteral("body")].toString().toUtf8()).object();
        }
    }
    return body;
}

QStringList PushFlowTest::journalFiles() {
    journal->waitUntilWritten();
    return QDir(root.filePath(QStringLiteral("journal"))).entryList(QDir::Files);
}

bool PushFlowTest::showing(const char* name) {
    QQuickItem* found = window ? findItem(window->contentItem(), QString::fromLatin1(name)) : nullptr;
    return found && found->isVisible();
}

bool PushFlowTest::placed(const char* name) {
    if (!showing(name)) return false;
    QQuickItem* key = findItem(window->contentItem(), QString::fromLatin1(name));
    // The toolbar makes room for its Push key as the popover opens, which may move the popover, and the popover's
    // content is laid out as it opens: it stands where it stood a frame before, as large as it was.
    const QRectF before = key->mapRectToScene(key->boundingRect());
    if (!frameDrawn(*window)) return false;
    const QRectF after = key->mapRectToScene(key->boundingRect());
    return after == before && window->contentItem()->boundingRect().contains(after.center());
}

void PushFlowTest::pass(double seconds) {
    // Every answer on its way is in and handled, with what it sent on and what it posted, and the journal's
    // writes have ended.
    const auto settle = [this] {
        // Handling an answer may send the next request, so after the posted events have run the
        // peer is asked about again, until a round leaves nothing open.
        do {
            ASSERT_TRUE(spinUntil([&] { return !askingPeer(session, peer.url()); })) << "the peer did not answer";
            if (journal) journal->waitUntilWritten();
            ASSERT_TRUE(postedEventsProcessed());
        } while (askingPeer(session, peer.url()));
    };
    settle();
    // Settling first lets timers set by earlier answers count within these seconds. Settling again
    // takes in the answers to what the passing time sent.
    scheduler.advance(seconds);
    settle();
}
