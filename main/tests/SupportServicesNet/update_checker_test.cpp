#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "SupportServices/UpdateChecker.hpp"
#include "support/http_peer.hpp"
#include "support/log_capture.hpp"
#include "support/service_peer.hpp"

namespace {

// The minimum system version is set very high on purpose of contrast with the results: offers are
// still expected from these feeds, so that field must not hold one back here.
QJsonObject release(const QString& version, qint64 build, const QString& url = QStringLiteral("https://pedalwick.app/d/new")) {
    return {{QStringLiteral("version"), version}, {QStringLiteral("build"), build}, {QStringLiteral("url"), url},
            {QStringLiteral("minimumMacOS"), QStringLiteral("99.0")}};
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    // The path comes from folder, so folder has to stay declared before settings; members are
    // built in declaration order, whatever this list says.
    UpdateCheckerTest() : settings(folder.filePath(QStringLiteral("settings.ini"))) {}

    // The callbacks capture the fixture and read quiet and opens at the moment of the call, so a
    // test can flip either one after the checker is built. A checker must not outlive the fixture.
    std::unique_ptr<UpdateChecker> checker(qint64 build = 10) {
        // The peer stands for the product site: the feed is its "downloads/latest.json".
        const QString site = peer.url().toString();
        // A trailing slash is cut from the peer's address, so the site and the feed's path join
        // with a single slash, as in the /downloads/latest.json that the scripted answers are set
        // for.
        return std::make_unique<UpdateChecker>(
            UpdateChecker::Services{settings, scheduler, HttpClient(session), [this] { return quiet; },
                                    [this](const QUrl& url, Opened done) {
                                        // The address is recorded before the result is reported,
                                        // so a failed opening can be inspected too. The result is
                                        // given within the call, with no need to spin the event
                                        // loop.
                                        opened.push_back(url);
                                        done(opens);
                                    }},
            UpdateChecker::Build{site.endsWith(u'/') ? site.chopped(1) : site, QStringLiteral("1.0"), build});
    }
    // The answer stays in force for later requests until it is configured again, so one call can
    // serve several checks.
    void serve(const QJsonObject& feed) { peer.configure({{QStringLiteral("release"), feed}}); }
    // Waits until the feed was asked `count` times in all and the answer was handled.
    void awaitFeedRequests(int count) {
        // The count covers the whole test, not one checker. A failed assertion here leaves just
        // this helper, and the calling test goes on.
        ASSERT_TRUE(spinUntil([&] { return peer.requests().size() >= count; }));
        QCoreApplication::processEvents();
        // The condition never holds, so the wait runs to its limit. That is needed where the
        // expected result is silence, since there is no change of state to wait for.
        spinUntil([] { return false; }, 200);  // the answer's handling follows its arrival
    }
    std::vector<std::string> messages() const { return logs.messages(); }

    ServicePeer peer;
    QTemporaryDir folder;
    Settings settings;
    ManualClock clock;
    ManualScheduler scheduler{clock};
    QNetworkAccessManager session;
    bool quiet = true;
    std::vector<QUrl> opened;
    bool opens = true;  // the desktop opens what it is asked to
    testing_support::LogCapture logs{logging::LogLevel::Info};
};

TEST_F(UpdateCheckerTest, AManualCheckAnswersEveryOutcome) {
    struct Case {
        QJsonObject script;  // the feed's answer
        qint64 running;
        QString message;
        // Empty means the text is not compared, not that it must be empty.
        QString informative;
        bool offer;
    };
    const QString host = QStringLiteral("127.0.0.1");
    // The failures cover different stages: an error status wins over a valid body, 304 carries no
    // release, the JSON is cut short, and a well-formed release has a plain http address. None of
    // them may produce an offer.
    const Case cases[] = {
        {{{QStringLiteral("json"), release(QStringLiteral("2.0"), 20)}}, 10, QStringLiteral("PedalWick 2.0 is available"),
         QStringLiteral("You have 1.0. Download the new version and install it in place of this one. Your plans and settings stay as they are."),
         true},
        // The same build is not newer, whatever its version text; a build of 0 still checks by hand.
        {{{QStringLiteral("json"), release(QStringLiteral("9.9"), 10)}}, 10, QStringLiteral("PedalWick is up to date"),
         QStringLiteral("You have the newest version, 1.0."), false},
        {{{QStringLiteral("json"), release(QStringLiteral("0.2"), 1)}}, 0, QStringLiteral("PedalWick 0.2 is available"), {}, true},
        {{{QStringLiteral("status"), 500}, {QStringLiteral("json"), release(QStringLiteral("2.0"), 20)}}, 10,
         QStringLiteral("Couldn't check for updates"),
         QStringLiteral("PedalWick couldn't reach ") + host + QStringLiteral(". Check your connection and try again."), false},
        {{{QStringLiteral("status"), 304}}, 10, QStringLiteral("Couldn't check for updates"), {}, false},
        {{{QStringLiteral("body"), QStringLiteral("{\"version\":\"2.0\",\"build\":")}}, 10, QStringLiteral("Couldn't check for updates"), {}, false},
        {{{QStringLiteral("json"), release(QStringLiteral("2.0"), 20, QStringLiteral("http://pedalwick.app/d"))}}, 10,
         QStringLiteral("Couldn't check for updates"), {}, false},
    };
    int asked = 0;
    for (const Case& c : cases) {
        QJsonObject entry = c.script;
        entry.insert(QStringLiteral("method"), QStringLiteral("GET"));
        entry.insert(QStringLiteral("path"), QStringLiteral("/downloads/latest.json"));
        peer.script(entry);
        // A new checker for each case keeps a previous result from satisfying the wait for
        // shown().
        auto updates = checker(c.running);
        updates->checkNow();
        ASSERT_TRUE(spinUntil([&] { return updates->shown(); })) << c.message.toStdString();
        ++asked;
        EXPECT_EQ(updates->message(), c.message);
        if (!c.informative.isEmpty()) {
            EXPECT_EQ(updates->informativeText(), c.informative);
        }
        EXPECT_EQ(updates->offer(), c.offer) << c.message.toStdString();
        updates->answer(UpdateChecker::Later);
        EXPECT_FALSE(updates->shown());
    }
    const QJsonArray requests = peer.requests();
    // One request for each case also shows that a failed check is not retried.
    ASSERT_EQ(requests.size(), asked);
    const QJsonObject headers = requests.first().toObject()[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("user-agent")].toString(), QStringLiteral("PedalWick/1.0 (Linux)"));
    // The whole log is searched because the later cases add lines after the ones wanted here.
    const auto logged = messages();
    EXPECT_NE(std::find(logged.begin(), logged.end(), "PedalWick 2.0 is available (this is 1.0)"), logged.end());
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Update check failed: The release feed's download address is not https"),
              logged.end());
}

TEST_F(UpdateCheckerTest, TheOffersKeysOpenTheDownloadOrTheChangesAndTheBoxSilencesThatBuildAtLaunch) {
    serve(release(QStringLiteral("2.0"), 20));
    auto updates = checker();
    updates->checkNow();
    ASSERT_TRUE(spinUntil([&] { return updates->shown(); }));
    // The second argument is the ticked box: it stores the offered build, 20, along with opening
    // the download.
    updates->answer(UpdateChecker::Download, true);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://pedalwick.app/d/new")));
    EXPECT_EQ(settings.value(SettingKey<qint64>{UpdateChecker::skippedBuildKey, 0}), 20);

    // At launch the skipped build says nothing; a manual check still offers it.
    updates->checkAtLaunch();
    // The manual check made the first request and this launch check the second. Waiting for it
    // proves that the feed was asked and the silence comes from the stored build.
    awaitFeedRequests(2);
    EXPECT_FALSE(updates->shown());
    EXPECT_FALSE(updates->waiting());
    updates->checkNow();
    ASSERT_TRUE(spinUntil([&] { return updates->shown(); }));
    updates->answer(UpdateChecker::WhatsNew);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].path(), QStringLiteral("/changes/"));
    EXPECT_EQ(opened[1].fragment(), QStringLiteral("v2.0"));

    // A newer build than the skipped one is offered again.
    serve(release(QStringLiteral("2.1"), 21));
    // Build 21 differs from the stored 20, and quiet is still true, so the offer shows without
    // moving the scheduler.
    updates->checkAtLaunch();
    ASSERT_TRUE(spinUntil([&] { return updates->shown(); }));
    EXPECT_EQ(updates->message(), QStringLiteral("PedalWick 2.1 is available"));
    updates->answer(UpdateChecker::Later);
    EXPECT_EQ(messages().back(), "PedalWick 2.1 not downloaded for now");
}

TEST_F(UpdateCheckerTest, ChangesTheDesktopCannotOpenAreAOneKeyAlert) {
    serve(release(QStringLiteral("2.0"), 20));
    auto updates = checker();
    updates->checkNow();
    ASSERT_TRUE(spinUntil([&] { return updates->shown(); }));
    // Set only once the offer is up, so the failure belongs to the opening and not to the check.
    opens = false;
    updates->answer(UpdateChecker::WhatsNew);
    ASSERT_EQ(opened.size(), 1u);
    // The alert takes the offer's place during answer() itself, as nothing spins the event loop in
    // between.
    ASSERT_TRUE(updates->shown());
    EXPECT_EQ(updates->message(), QStringLiteral("Could not open ") + opened[0].toString());
    EXPECT_EQ(updates->informativeText(), QString());
    EXPECT_FALSE(updates->offer());
    updates->answer(0);
    EXPECT_FALSE(updates->shown());
}

TEST_F(UpdateCheckerTest, AtLaunchNothingIsSaidWithoutNewsAndAnOfferWaitsForAQuietMoment) {
    // A build below 2 never asks.
    serve(release(QStringLiteral("2.0"), 20));
    // This checker is gone at the end of the statement. Its check must add nothing to the request
    // counts below, which end at 4: two from current and two from updates.
    checker(1)->checkAtLaunch();
    // Up to date, or a failure: nothing shown (the failure is logged).
    auto current = checker(20);
    current->checkAtLaunch();
    awaitFeedRequests(1);
    EXPECT_FALSE(current->shown());
    // With a null release the peer answers 404, which gives the launch check a failure to log but
    // not show.
    peer.configure({{QStringLiteral("release"), QJsonValue()}});
    current->checkAtLaunch();
    awaitFeedRequests(2);
    EXPECT_FALSE(current->shown());
    EXPECT_EQ(messages().back(), "Update check failed: The server's answer was not usable (HTTP 404)");

    // A workout runs: the offer waits, tested every 30 s, and shows at the first quiet test.
    serve(release(QStringLiteral("2.0"), 20));
    quiet = false;
    auto updates = checker(10);
    updates->checkAtLaunch();
    ASSERT_TRUE(spinUntil([&] { return updates->waiting(); }));
    updates->checkAtLaunch();  // a second automatic offer does not queue behind the first
    awaitFeedRequests(4);
    // Tests fall due at 30, 60 and 90 s, all while not quiet. The next is at 120 s, so turning
    // quiet at 90 shows nothing after 29 more seconds and the offer after one more.
    scheduler.advance(90);
    EXPECT_FALSE(updates->shown());
    quiet = true;
    scheduler.advance(29);
    EXPECT_FALSE(updates->shown());
    scheduler.advance(1);
    EXPECT_TRUE(updates->shown());
    EXPECT_FALSE(updates->waiting());
    updates->answer(UpdateChecker::Later);
    // Four more intervals pass in silence: the second launch check left no offer behind, and the
    // unchanged request count shows that waiting does not ask the feed again.
    scheduler.advance(120);
    EXPECT_FALSE(updates->shown());
    EXPECT_EQ(peer.requests().size(), 4);
}

}  // namespace
