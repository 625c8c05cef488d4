// The push popover as the window shows it and opens it: by itself when a workout finishes (also out of overlay
// mode), after "Stop & Push…" of the quit question, and at launch for a workout restored from its journal.
// With PEDALWICK_SHOT_DIR set, the popover signed out and signed in, alone and in the main window at its
// default and its smallest size, is saved there as PNG pictures.
#include "push_flow.hpp"

#include <QFile>
#include <QTest>
#include <algorithm>
#include <array>
#include <utility>

#include "Popovers/ToolbarPopovers.hpp"
#include "Workout/StartConfirmation.hpp"
#include "support/find_item.hpp"
#include "support/pixels.hpp"
#include "support/qt_printers.hpp"
#include "support/typing.hpp"

namespace {

using FirstKey = PushPopover::FirstKey;

const QJsonObject stravaUser{{"id", "u-1"}, {"strava", QJsonObject{{"connected", true}}}};

class PushWindowTest : public PushFlowTest {
protected:
    bool shown(const char* name) { return item(QString::fromLatin1(name))->isVisible(); }
    QString textOf(const char* name) { return item(QString::fromLatin1(name))->property("text").toString(); }
    // Signed in, a ride of `seconds` pushed to Strava from the window: the account answers with a job, which the
    // popover follows.
    void handARideToTheAccount(int seconds) {
        launchSensors();
        launchAccount(stravaUser);
        makeView();
        showMainWindow(1280, 800);
        ride(seconds);
        scheduler.runDue();
        ASSERT_TRUE(spinUntil([&] { return placed("pushToStravaKey"); }));
        ASSERT_EQ(journalFiles().size(), 1) << "the finished ride is journaled";
        click(item("pushToStravaKey"));
        ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
        ASSERT_TRUE(spinUntil([&] { return showing("doneKey"); })) << "the popover follows the job";
    }
};

TEST_F(PushWindowTest, SignedOutTheWebhookKeySavesAndTrashes) {
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    sensors->connectDevice(simcatalog::heartStrap());
    ride(1500);
    showPopover();
    EXPECT_TRUE(shown("pushToWebhookKey"));
    EXPECT_FALSE(shown("pushToStravaKey"));
    EXPECT_FALSE(shown("stravaKey"));
    EXPECT_TRUE(shown("saveTcxKey"));
    EXPECT_TRUE(shown("trashKey"));
    EXPECT_FALSE(shown("doneKey"));
    EXPECT_FALSE(shown("equipmentSection"));
    EXPECT_EQ(textOf("statusLine"), "READY TO PUSH");
    EXPECT_TRUE(findItem(window->contentItem(), QStringLiteral("rowPOWER")));
    EXPECT_TRUE(findItem(window->contentItem(), QStringLiteral("rowHEART")));
    EXPECT_EQ(findItem(item("rowSAMPLES"), QStringLiteral("value"))->property("text").toString(),
              "751 sent of 1500 recorded");
    // The trash key stands at the right edge of the popover's inner width.
    QQuickItem* trash = item("trashKey");
    QQuickItem* box = item("summary");
    EXPECT_NEAR(trash->mapToScene({trash->width(), 0}).x(), box->mapToScene({box->width(), 0}).x(), 1.0);
    shoot("push-popover-signed-out");

    // A note pasted beyond its limit shows what is kept.
    item("noteInput")->setProperty("text", QString(2100, u'x'));
    spinUntil([&] { return popover->note().size() == 2000; });
    EXPECT_EQ(textOf("noteInput").size(), 2000);
    EXPECT_EQ(popover->note().size(), 2000);

    click(item("pushToWebhookKey"));
    EXPECT_EQ(outcomes, QStringList{"pushed"});
    ASSERT_TRUE(spinUntil([&] { return !sensors->hasPendingPush(); }));
    EXPECT_TRUE(spinUntil([&] { return !showing("popover"); })) << "nothing waits: the popover is empty";
}

TEST_F(PushWindowTest, SignedInTheEquipmentSectionAndTheFollowedJob) {
    configureJob({"complete"});
    launchSensors();
    launchAccount(stravaUser);
    makePopover();
    ride(600);
    showPopover();
    EXPECT_TRUE(shown("pushToStravaKey"));
    EXPECT_TRUE(shown("equipmentSection"));
    EXPECT_FALSE(shown("statusRow")) << "the account has nothing to say yet";
    QQuickItem* device = item("device0");
    EXPECT_EQ(findItem(device, QStringLiteral("deviceName"))->property("text").toString(), "KICKR CORE");
    EXPECT_FALSE(findItem(device, QStringLiteral("deviceNote"))->isVisible());
    click(findItem(device, QStringLiteral("failedKey")));
    EXPECT_TRUE(findItem(device, QStringLiteral("deviceNote"))->isVisible()) << "✕ opens the note";
    findItem(device, QStringLiteral("deviceNoteInput"))->forceActiveFocus();
    typeText(window.get(), QStringLiteral("Dropped at 20 min"));
    EXPECT_EQ(popover->equipment()->verdicts()[0].note, "Dropped at 20 min");
    click(item("shareEquipmentReports"));
    EXPECT_TRUE(sensors->shareEquipmentReports());
    shoot("push-popover-signed-in");

    click(item("pushToStravaKey"));
    ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
    EXPECT_EQ(reports.size(), 1);
    pass(3.0);
    ASSERT_TRUE(spinUntil([&] { return popover->firstKey() == FirstKey::ViewOnStrava; }));
    EXPECT_TRUE(spinUntil([&] { return showing("viewOnStravaKey"); }));
    EXPECT_TRUE(shown("doneKey"));
    EXPECT_FALSE(shown("trashKey"));
    EXPECT_FALSE(shown("pushToStravaKey"));
    EXPECT_EQ(textOf("statusLine"), "ON STRAVA");
    shoot("push-popover-on-strava");
    click(item("viewOnStravaKey"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://www.strava.com/activities/9")});
    click(item("doneKey"));
    EXPECT_FALSE(sensors->hasPendingPush());
}

// How much of the spinner's lime the status row shows.
int limePixels(const QImage& shot, QQuickItem* row) {
    const QRect area = row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).toAlignedRect();
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.green() > 180 && c.red() < 170 && c.blue() < 140) ++count;
        }
    }
    return count;
}

TEST_F(PushWindowTest, AnUploadStravaNeverFinishesStopsSpinningAfterTheSixtiethPoll) {
    configureJob({"processing"});
    launchSensors();
    launchAccount(stravaUser);
    makePopover();
    ride(120);
    showPopover();
    click(item("pushToStravaKey"));
    ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
    ASSERT_TRUE(spinUntil([&] { return textOf("statusLine") == "UPLOADING TO STRAVA…"; }));
    EXPECT_GT(limePixels(shoot("push-popover-uploading"), item("statusRow")), 0) << "the spinner turns";

    const auto polls = [&] { return requestLines().filter(QStringLiteral("GET /api/workouts/")).size(); };
    for (int poll = 1; poll <= 60; ++poll) {
        const std::size_t waiting = scheduler.pending();
        scheduler.advance(3.0);
        ASSERT_TRUE(spinUntil([&] { return polls() == poll; }));
        if (poll < 60) {
            ASSERT_TRUE(spinUntil([&] { return scheduler.pending() == waiting; }));
        }
    }
    pass(30);
    EXPECT_EQ(polls(), 60) << "a 61st poll never happens";
    ASSERT_TRUE(spinUntil([&] {
        return textOf("statusLine") == "STRAVA IS STILL PROCESSING THIS RIDE; CHECK STRAVA LATER";
    })) << textOf("statusLine").toStdString();
    const auto still = [&](const QImage& picture) { return limePixels(picture, item("statusRow")) == 0; };
    EXPECT_EQ(limePixels(shootOnce("push-popover-still-processing", still, 10'000), item("statusRow")), 0)
        << "the spinner still turns";
    EXPECT_TRUE(shown("saveTcxKey"));
    EXPECT_TRUE(shown("doneKey"));
    click(item("doneKey"));
    EXPECT_FALSE(sensors->hasPendingPush());
}

TEST_F(PushWindowTest, SignedInWithoutAStravaLinkTheStravaKeyComesFirst) {
    launchSensors();
    launchAccount(QJsonObject{{"id", "u-2"}, {"strava", QJsonObject{{"connected", false}}}});
    makePopover();
    ride(120);
    showPopover();
    EXPECT_TRUE(shown("stravaKey"));
    EXPECT_TRUE(shown("connectStravaKey"));
    EXPECT_FALSE(shown("pushToStravaKey"));
    EXPECT_FALSE(shown("pushAccountKey"));
    EXPECT_TRUE(shown("saveTcxKey"));
    shoot("push-popover-strava-key");
}

TEST_F(PushWindowTest, AFinishedWorkoutOpensThePopoverAlsoFromOverlayMode) {
    launchSensors();
    launchAccount(stravaUser);
    makeView();
    showMainWindow(1280, 800);
    view->setTransparent(true);
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(300);
    sensors->stopWorkout();
    EXPECT_FALSE(view->transparent()) << "overlay mode ends";
    scheduler.runDue();
    EXPECT_TRUE(view->showPush());
    EXPECT_TRUE(spinUntil([&] { return showing("pushPopover"); }));
    EXPECT_TRUE(item("pushToStravaKey")->isVisible());
    ASSERT_TRUE(spinUntil([&] { return placed("pushPopover"); }));
    shoot("push-popover-window");

    window->resize(880, 640);
    view->setShowPush(false);
    ASSERT_TRUE(spinUntil([&] { return !showing("pushPopover"); }));
    view->setShowPush(true);
    EXPECT_TRUE(spinUntil([&] { return showing("pushPopover"); }));
    shoot("push-popover-window-smallest");

    click(item("trashKey"));
    EXPECT_FALSE(view->showPush());
    EXPECT_FALSE(item("pushKey")->isVisible()) << "the Push key leaves with the workout";
    EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "outcome trashed"), services.calls.end());
}

// A network blip at launch: the identity provider answers 503 when the window opens and is well again 20 s
// later. Meanwhile the account popover's Strava and FTP rows say "loading…" and no popover offers the Strava
// key; within a minute of the provider's return the user has loaded by itself, the account popover shows the
// rider's Strava link and FTP and the push popover offers "Push to Strava". Nothing logged says the sign-in was
// refused. Pictures of both popovers at the default and the smallest size, loading and loaded.
TEST_F(PushWindowTest, AfterANetworkBlipAtLaunchTheAccountLoadsByItselfAndNeverOffersTheStravaKey) {
    // The face of the Strava connect key: Strava's orange (#FC5200) at 0.85 over the popover's ground.
    constexpr QRgb stravaOrange = qRgb(0xD7, 0x46, 0x04);
    const QList<QSize> sizes{QSize(1280, 800), QSize(880, 640)};
    launchSensors();
    ride(120);
    peer.script({{"path", "/oauth2/token"}, {"status", 503}, {"times", 1000}});
    launchAccount(QJsonObject{{"id", "u-1"},
                              {"strava", QJsonObject{{"connected", true}, {"athleteName", "Ada Rider"}}},
                              {"ftp", QJsonObject{{"watts", 250}, {"test", "ramp"}}}},
                  false);
    const double launched = clock.monotonicSeconds();
    ASSERT_TRUE(spinUntil([&] { return !account->status().isEmpty(); }));
    makeView();
    showMainWindow(1280, 800);

    // Opens one popover alone and gives its texts and how much of Strava's orange it shows, with a picture.
    const auto look = [&](const char* popover, const QString& picture) {
        view->setShowAccount(std::string(popover) == "accountPopover");
        view->setShowPush(std::string(popover) == "pushPopover");
        EXPECT_TRUE(spinUntil([&] { return placed(popover); })) << popover;
        QQuickItem* shown = item(QString::fromLatin1(popover));
        const QImage shot = shoot(picture);
        return std::pair{visibleTexts(shown), pixelsOfColour(shot, sceneRect(shown), stravaOrange)};
    };
    const QString pushStatus = QStringLiteral("CAN'T REACH PEDALWICK; YOU'RE STILL SIGNED IN");
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ASSERT_TRUE(spinUntil([&] { return window->width() == size.width() && window->height() == size.height(); }));
        const auto [accountTexts, accountOrange] = look("accountPopover", QStringLiteral("account-popover-loading-%1").arg(size.width()));
        EXPECT_EQ(accountTexts.mid(1, 6), (QStringList{"SIGNED IN", "yes", "STRAVA", "loading…", "FTP", "loading…"}));
        EXPECT_FALSE(showing("stravaKeys"));
        EXPECT_EQ(accountOrange, 0) << "a Strava key is drawn";
        const auto [pushTexts, pushOrange] = look("pushPopover", QStringLiteral("push-popover-loading-%1").arg(size.width()));
        EXPECT_TRUE(pushTexts.contains(pushStatus)) << pushTexts.join(" | ").toStdString();
        for (const char* key : {"pushToStravaKey", "pushAccountKey", "stravaKey", "viewOnStravaKey"}) {
            EXPECT_FALSE(showing(key)) << key;
        }
        EXPECT_TRUE(showing("saveTcxKey"));
        EXPECT_TRUE(showing("trashKey"));
        EXPECT_EQ(pushOrange, 0) << "a Strava key is drawn";
    }

    // Virtual time runs on, a second at a time, with the push popover open; a try that went out is answered
    // before the next second.
    const auto second = [&] {
        const std::size_t waiting = scheduler.pending();
        scheduler.advance(1.0);
        spinUntil([&] { return account->hasUser() || scheduler.pending() >= waiting; });  // only the checks after it count
        EXPECT_FALSE(showing("stravaKey")) << "at " << clock.monotonicSeconds() - launched << " s";
    };
    while (clock.monotonicSeconds() < launched + 20) second();
    peer.unscript("/oauth2/token");
    const double back = clock.monotonicSeconds();
    while (!account->hasUser() && clock.monotonicSeconds() < back + 60) second();
    ASSERT_TRUE(account->hasUser()) << "not loaded within a minute of the provider's return";
    EXPECT_TRUE(spinUntil([&] { return showing("pushToStravaKey"); }));

    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ASSERT_TRUE(spinUntil([&] { return window->width() == size.width() && window->height() == size.height(); }));
        const auto [pushTexts, pushOrange] = look("pushPopover", QStringLiteral("push-popover-loaded-%1").arg(size.width()));
        EXPECT_TRUE(showing("pushToStravaKey"));
        EXPECT_FALSE(showing("stravaKey"));
        EXPECT_FALSE(pushTexts.contains(pushStatus)) << "the launch's failure is over";
        const auto [accountTexts, accountOrange] = look("accountPopover", QStringLiteral("account-popover-loaded-%1").arg(size.width()));
        EXPECT_EQ(accountTexts.mid(1, 6),
                  (QStringList{"SIGNED IN", "rider@example.com", "STRAVA", "Ada Rider", "FTP", "250 W · ramp test"}));
        EXPECT_TRUE(showing("disconnectStravaKey"));
        EXPECT_FALSE(showing("connectStravaKey"));
    }

    bool said503 = false;
    for (const auto& record : logs.records()) {
        EXPECT_EQ(QString::fromStdString(record.message).indexOf("refused", 0, Qt::CaseInsensitive), -1) << record.message;
        said503 = said503 || record.message == "Renewing the sign-in failed: Authgear answered 503";
    }
    EXPECT_TRUE(said503);
}

// Signed in, launched while the identity provider answers 503; at the load tried again it refuses the sign-in
// (400, and separately 401). The sign-in is gone, and what the window says of it is that it expired: the account
// popover's status line beside its Sign in key, and the log; "still signed in" is nowhere on screen from then on.
// Pictures of the account popover at the default and the smallest size.
TEST_F(PushWindowTest, ASignInRefusedAtTheLoadTriedAgainIsSaidToHaveExpired) {
    const QString stillSignedIn = QStringLiteral("CAN'T REACH PEDALWICK; YOU'RE STILL SIGNED IN");
    const QString expired = QStringLiteral("YOUR SIGN-IN EXPIRED; SIGN IN AGAIN");
    // The status line's text: the ink at 0.62 over the popover's ground.
    constexpr QRgb mutedInk = qRgb(0x9A, 0x93, 0xA8);
    const struct {
        int status;
        const char* error;
    } refusals[] = {{400, "invalid_grant"}, {401, "invalid_client"}};
    launchSensors();
    ride(120);
    qsizetype told = 0;  // the log's lines that the sign-in expired
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.status);
        window.reset();
        peer.script({{"path", "/oauth2/token"}, {"status", 503}});
        peer.script({{"path", "/oauth2/token"}, {"status", refusal.status},
                     {"json", QJsonObject{{"error", refusal.error}}}});
        launchAccount(stravaUser, false);
        ASSERT_TRUE(spinUntil([&] { return !account->status().isEmpty(); }));
        makeView();
        showMainWindow(1280, 800);
        view->setShowAccount(true);
        ASSERT_TRUE(spinUntil([&] { return showing("accountPopover"); }));
        ASSERT_TRUE(visibleTexts(item("accountPopover")).contains(stillSignedIn));

        scheduler.advance(15);  // the load is tried again
        ASSERT_TRUE(spinUntil([&] { return account->state() == AccountStore::State::signedOut; }));
        EXPECT_TRUE(spinUntil([&] { return showing("signInKey"); }));

        for (const QSize size : {QSize(1280, 800), QSize(880, 640)}) {
            SCOPED_TRACE(size.width());
            window->resize(size);
            ASSERT_TRUE(spinUntil([&] { return window->width() == size.width() && window->height() == size.height(); }));
            view->setShowPush(false);
            view->setShowAccount(true);
            ASSERT_TRUE(spinUntil([&] { return showing("accountPopover") && !showing("pushPopover"); }));
            ASSERT_TRUE(spinUntil([&] { return placed("statusLine"); }));
            const QImage shot = shoot(QStringLiteral("account-popover-sign-in-refused-%1-%2").arg(refusal.status).arg(size.width()));
            EXPECT_EQ(textOf("statusLine"), expired);
            EXPECT_TRUE(shown("signInKey"));
            const QRect line = sceneRect(item("statusLine"));
            EXPECT_TRUE(window->contentItem()->boundingRect().contains(line)) << "the status line is drawn whole";
            EXPECT_GT(pixelsOfColour(shot, line, mutedInk, 16), 20) << "the status line is drawn";
            EXPECT_FALSE(visibleTexts(window->contentItem()).join(u'\n').contains("STILL SIGNED IN"));

            view->setShowAccount(false);
            view->setShowPush(true);
            ASSERT_TRUE(spinUntil([&] { return showing("pushPopover") && !showing("accountPopover"); }));
            EXPECT_FALSE(visibleTexts(window->contentItem()).join(u'\n').contains("STILL SIGNED IN"));
            EXPECT_TRUE(showing("pushToWebhookKey"));
        }
        // Nothing brings the old text back later.
        pass(600);
        view->setShowPush(false);
        view->setShowAccount(true);
        ASSERT_TRUE(spinUntil([&] { return showing("accountPopover"); }));
        EXPECT_EQ(textOf("statusLine"), expired);
        EXPECT_FALSE(visibleTexts(window->contentItem()).join(u'\n').contains("STILL SIGNED IN"));

        // The session log, as the rider would read it.
        log.waitUntilWritten();
        QFile file(log.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        EXPECT_EQ(written.count(QStringLiteral("[account] Your sign-in expired; sign in again")), told + 1) << written.toStdString();
        told = written.count(QStringLiteral("[account] Your sign-in expired; sign in again"));
    }
}

// A TCX file that cannot be written: the window shows an alert naming the file and the reason, with one key,
// drawn whole over the popover, which stays open under the alert's dimmed backdrop until OK. Pictures at the
// default and the smallest size.
TEST_F(PushWindowTest, AFailedTcxSaveIsShownInAnAlert) {
    launchSensors();
    launchAccount(std::nullopt);
    makeView();
    showMainWindow(1280, 800);
    ride(60);
    scheduler.runDue();
    ASSERT_TRUE(spinUntil([&] { return showing("pushPopover"); }));
    PushPopover* push = view->pushPopover();
    const QString message = QStringLiteral("Cannot save ") + push->tcxFileName() + QStringLiteral(": No such file or directory");
    // The save dialog's answer: a folder that is not there.
    push->saveTcx(QUrl::fromLocalFile(root.filePath(QStringLiteral("missing/")) + push->tcxFileName()));
    ASSERT_TRUE(spinUntil([&] { return showing("tcxAlert"); }));
    EXPECT_TRUE(showing("pushPopover")) << "the popover stays open";

    QQuickItem* shown = findItemWhere(item("tcxAlert"), [&](const QQuickItem& i) {
        return i.inherits("QQuickText") && i.property("text").toString() == message;
    });
    ASSERT_TRUE(shown);
    QQuickItem* ok = findItemWhere(item("tcxAlert"), [](const QQuickItem& i) { return i.property("title") == "OK"; });
    ASSERT_TRUE(ok);
    EXPECT_EQ(item("tcxAlert")->property("choices").toList().size(), 1) << "one key";
    for (const QSize size : {QSize(1280, 800), QSize(880, 640)}) {
        window->resize(size);
        ASSERT_TRUE(spinUntil([&] { return window->width() == size.width() && window->height() == size.height(); }));
        const auto where = [&] { return shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())).toAlignedRect(); };
        const auto redPixels = [&](const QImage& shot) { return pixelsOfColour(shot, where(), qRgb(0xFF, 0x4B, 0x4B)); };
        // Nothing lies over the alert's box: its fill shows at its top corners, where the popover reaches.
        const auto corners = [&] {
            const QRect box = sceneRect(findItem(item("tcxAlert"), QStringLiteral("alertBox"))).adjusted(6, 6, -6, -6);
            return std::array{QRect(box.topLeft(), QSize(28, 18)), QRect(box.topRight() - QPoint(28, 0), QSize(28, 18))};
        };
        const QColor fill(0x1B, 0x0B, 0x3B);
        const QImage shot = shootOnce(QStringLiteral("tcx-alert-%1").arg(size.width()), [&](const QImage& picture) {
            const auto bare = [&](const QRect& corner) { return shareNear(picture, corner, fill) > 0.9; };
            return redPixels(picture) > 100 && std::ranges::all_of(corners(), bare);
        }, 10'000);
        EXPECT_TRUE(window->contentItem()->boundingRect().contains(where())) << size.width();
        EXPECT_GT(redPixels(shot), 100) << "the message is drawn, in red";
        for (const QRect corner : corners()) {
            EXPECT_GT(shareNear(shot, corner, fill), 0.9) << size.width() << " at " << corner.x() << "," << corner.y();
        }
    }

    click(ok);
    EXPECT_TRUE(spinUntil([&] { return !showing("tcxAlert"); }));
    EXPECT_TRUE(showing("pushPopover")) << "the popover is still open";
    EXPECT_EQ(push->tcxFailure(), QString());
    EXPECT_TRUE(sensors->hasPendingPush());
}

TEST_F(PushWindowTest, StopAndPushFromTheQuitQuestionReachesTheWebhookAndTheJournalGoes) {
    launchSensors();
    launchAccount(std::nullopt);
    makeView();
    showMainWindow(1280, 800);
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(200);
    ASSERT_EQ(journalFiles().size(), 1);

    view->requestQuit();
    ASSERT_TRUE(view->quitConfirmation()->asking());
    EXPECT_EQ(view->quitConfirmation()->firstButton(), "Stop & Push…");
    view->quitConfirmation()->choose(0);
    EXPECT_FALSE(sensors->workoutRunning());
    scheduler.runDue();
    EXPECT_TRUE(view->showPush());
    ASSERT_TRUE(spinUntil([&] { return showing("pushToWebhookKey"); }));
    click(item("pushToWebhookKey"));
    ASSERT_TRUE(spinUntil([&] { return !sensors->hasPendingPush(); }));
    EXPECT_EQ(requestLines().filter("/hook"), QStringList{"POST /hook"});
    EXPECT_TRUE(journalFiles().isEmpty());
    EXPECT_TRUE(ends.empty()) << "the application keeps running";
    EXPECT_FALSE(view->showPush());
}

TEST_F(PushWindowTest, PushFromTheStartQuestionOpensThePopover) {
    launchSensors();
    launchAccount(std::nullopt);
    makeView();
    ride(60);
    scheduler.runDue();
    view->setShowPush(false);
    auto* popovers = qobject_cast<ToolbarPopovers*>(view->popoversObject());
    ASSERT_TRUE(popovers);
    popovers->startConfirmation()->request([] { FAIL() << "nothing starts before the answer"; });
    ASSERT_TRUE(popovers->startConfirmation()->asking());
    popovers->startConfirmation()->choose(0);
    scheduler.runDue();
    EXPECT_TRUE(view->showPush());
}

TEST_F(PushWindowTest, AWorkoutRestoredAtLaunchOpensInThePopover) {
    launchSensors();
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(120);
    // The process ends without stopping the workout: the next launch finds it on disk.
    launchSensors();
    ASSERT_TRUE(sensors->hasPendingPush());
    launchAccount(std::nullopt);
    makeView();
    EXPECT_FALSE(view->showPush());
    view->appeared();
    scheduler.runDue();
    EXPECT_TRUE(view->showPush());
    view->pushPopover()->trash();
    EXPECT_TRUE(journalFiles().isEmpty());
}

// The account answers the push with a job: the workout is the account server's now (a quit lets it go without
// asking), so its journal goes as "Done" would remove it, while the popover goes on following the job. Whether
// the application then quits or is killed before "Done", the next launch has nothing to push again.
TEST_F(PushWindowTest, AWorkoutTheAccountTookIsNotRestoredAfterAQuitOrAKillBeforeDone) {
    const struct {
        const char* end;
        bool quits;
    } ends[] = {{"quit", true}, {"killed", false}};
    const auto uploads = [this] { return requestLines().filter(QStringLiteral("POST /api/workouts")).size(); };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.end);
        const qsizetype uploadsBefore = uploads();
        configureJob({"processing", "processing", "complete"});
        ASSERT_NO_FATAL_FAILURE(handARideToTheAccount(300));
        EXPECT_EQ(textOf("statusLine"), "UPLOADING TO STRAVA…");
        EXPECT_TRUE(sensors->hasPendingPush());
        EXPECT_TRUE(journalFiles().isEmpty()) << "handed over: its journal goes";
        if (end.quits) shoot("push-popover-handed-over");
        // A note typed now, and the end comes before it would have been written.
        item("noteInput")->forceActiveFocus();
        typeText(window.get(), QStringLiteral("Typed after the push"));
        if (end.quits) {
            std::optional<bool> goOn;
            view->quitConfirmation()->confirm([&goOn](bool answer) { goOn = answer; });
            EXPECT_EQ(goOn, true) << "handed to the account server: the quit asks nothing";
        } else {
            WorkoutJournal nextLaunch(root.filePath(QStringLiteral("journal")), scheduler);
            EXPECT_FALSE(nextLaunch.restore().recording) << "killed now, nothing would come back";
        }

        window.reset();
        view.reset();
        launchSensors();
        launchAccount(stravaUser);
        makeView();
        view->appeared();
        scheduler.runDue();
        EXPECT_FALSE(sensors->hasPendingPush()) << "nothing restored";
        EXPECT_FALSE(view->showPush());
        if (sensors->hasPendingPush()) view->pushPopover()->pushToAccount();  // as the rider would
        ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
        EXPECT_EQ(uploads() - uploadsBefore, 1) << "the service got one upload";
    }
}

// How the account lets go of the upload job of a workout it took, before "Done".
enum class LetGo { SignedOut, AccountDeleted, SignInRefusedAtAPoll };

class LetGoTest : public PushWindowTest, public ::testing::WithParamInterface<LetGo> {};

// The account answered the push with a job, and lets go of it before "Done": the workout was handed over, so it
// is finished as "Done" finishes it. No push key, no "Ready to push", nothing to the webhook, no question at a
// new start or at Ctrl+Q; and after signing in again in the same session the service has had one upload.
TEST_P(LetGoTest, AWorkoutTheAccountTookIsFinishedWhenTheAccountLetsGoOfItsJob) {
    configureJob(QStringList(100, QStringLiteral("processing")));  // followed all along
    ASSERT_NO_FATAL_FAILURE(handARideToTheAccount(300));
    ASSERT_TRUE(sensors->hasPendingPush());
    const auto uploads = [this] { return requestLines().filter(QStringLiteral("POST /api/workouts")).size(); };
    ASSERT_EQ(uploads(), 1);
    // The face of the Push key, as the toolbar draws it.
    constexpr QRgb pushKeyFace = qRgb(0xDA, 0x75, 0x36);
    const auto pushKeyDrawn = [&](const QString& picture) {
        EXPECT_TRUE(spinUntil([&] { return placed("toolbarBox"); }));
        return pixelsOfColour(shoot(picture), sceneRect(item("toolbarBox")), pushKeyFace, 8);
    };
    ASSERT_GT(pushKeyDrawn(QStringLiteral("handed-over")), 300);

    switch (GetParam()) {
    case LetGo::SignedOut:
        view->setShowPush(false);
        view->setShowAccount(true);
        ASSERT_TRUE(spinUntil([&] { return placed("signOutKey"); }));
        click(item("signOutKey"));
        break;
    case LetGo::AccountDeleted: account->deleteAccount(); break;
    case LetGo::SignInRefusedAtAPoll:
        peer.expireAccessTokens();
        peer.script({{"path", "/oauth2/token"}, {"status", 401}, {"json", QJsonObject{{"error", "invalid_client"}}}});
        scheduler.advance(3.0);
        break;
    }
    ASSERT_TRUE(spinUntil([&] { return account->state() == AccountStore::State::signedOut; }));
    EXPECT_FALSE(sensors->hasPendingPush());
    EXPECT_TRUE(spinUntil([&] { return !showing("pushKey"); })) << "no push key";
    view->setShowAccount(false);
    view->setShowPush(true);
    pass(10);
    EXPECT_FALSE(showing("pushPopover"));
    EXPECT_FALSE(showing("pushToWebhookKey"));
    EXPECT_FALSE(visibleTexts(window->contentItem()).join(u'\n').contains("READY TO PUSH", Qt::CaseInsensitive));
    EXPECT_EQ(sensors->pushStatus(), QString());
    EXPECT_TRUE(requestLines().filter(QStringLiteral("/hook")).isEmpty()) << "the webhook gets nothing";
    for (const QSize size : {QSize(1280, 800), QSize(880, 640)}) {
        window->resize(size);
        ASSERT_TRUE(spinUntil([&] { return window->width() == size.width() && window->height() == size.height(); }));
        EXPECT_EQ(pushKeyDrawn(QStringLiteral("handed-over-let-go-%1-%2").arg(int(GetParam())).arg(size.width())), 0)
            << size.width();
    }
    auto* popovers = qobject_cast<ToolbarPopovers*>(view->popoversObject());
    ASSERT_TRUE(popovers);
    bool started = false;
    popovers->startConfirmation()->request([&started] { started = true; });
    EXPECT_TRUE(started) << "a new start asks nothing";
    EXPECT_FALSE(popovers->startConfirmation()->asking());
    std::optional<bool> goOn;
    view->quitConfirmation()->confirm([&goOn](bool answer) { goOn = answer; });
    EXPECT_EQ(goOn, true) << "the quit asks nothing";
    EXPECT_FALSE(view->quitConfirmation()->asking());

    signIn();
    pass(10);
    EXPECT_FALSE(showing("pushKey")) << "signed in again, nothing waits to be pushed";
    EXPECT_FALSE(sensors->hasPendingPush());
    EXPECT_EQ(uploads(), 1) << "the service got one upload";

    // Ctrl+Q, as the rider quits: nothing is asked, the quit goes on.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return quit.state() != QuitCoordinator::State::Running; }));
    EXPECT_NE(quit.state(), QuitCoordinator::State::Asking);
}

INSTANTIATE_TEST_SUITE_P(LetGo, LetGoTest,
                         ::testing::Values(LetGo::SignedOut, LetGo::AccountDeleted, LetGo::SignInRefusedAtAPoll),
                         [](const ::testing::TestParamInfo<LetGo>& info) {
                             switch (info.param) {
                             case LetGo::SignedOut: return std::string("SignedOut");
                             case LetGo::AccountDeleted: return std::string("AccountDeleted");
                             case LetGo::SignInRefusedAtAPoll: return std::string("SignInRefusedAtAPoll");
                             }
                             return std::string();
                         });

// The note typed after the stop is kept on disk a moment after the typing stops: the process killed then, the
// next launch shows it in the note field and sends it as the activity's description.
TEST_F(PushWindowTest, ANoteTypedAfterTheStopSurvivesAKill) {
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    ride(90);
    showPopover();
    item("noteInput")->forceActiveFocus();
    typeText(window.get(), QStringLiteral("Legs heavy, strong finish"));
    EXPECT_EQ(popover->note(), "Legs heavy, strong finish");
    pass(1.0);

    window.reset();
    launchSensors();  // killed: nothing else ran before the next launch
    ASSERT_TRUE(sensors->hasPendingPush());
    makePopover();
    showPopover();
    EXPECT_EQ(textOf("noteInput"), "Legs heavy, strong finish");
    shoot("push-popover-restored-note");
    click(item("pushToWebhookKey"));
    ASSERT_TRUE(spinUntil([&] { return !sensors->hasPendingPush(); }));
    EXPECT_EQ(lastBody("/hook")["description"].toString(), "Legs heavy, strong finish");
}

}  // namespace
