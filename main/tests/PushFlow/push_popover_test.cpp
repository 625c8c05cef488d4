// The push popover over a ride recorded from the simulated trainer: signed out it pushes to the webhook,
// signed in it pushes to the account and follows the job to Strava; the TCX file; trash and done; the journal
// goes exactly when the workout stops waiting; equipment reports only with consent.
#include "push_flow.hpp"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>

#include "Account/AccountTexts.hpp"
#include "PlanLibrary/PlanLibrary.hpp"
#include "Simulation/SimWorld.hpp"
#include "plan/builtin_plans.hpp"
#include "recording/workout_recording.hpp"
#include "support/qt_printers.hpp"

namespace {

using FirstKey = PushPopover::FirstKey;

// Strava is connected and no webhook is configured, so a ride's first key is PushToStrava.
const QJsonObject stravaUser{{"id", "u-1"}, {"strava", QJsonObject{{"connected", true}}}};

// The journal file is followed through the push: one file while the workout waits, none once the
// webhook has answered.
TEST_F(PushFlowTest, SignedOutTheWebhookGetsTheWorkoutWithItsNoteAndTheJournalGoes) {
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    ride(90);
    EXPECT_TRUE(popover->pending());
    EXPECT_FALSE(popover->signedIn());
    EXPECT_EQ(popover->firstKey(), FirstKey::PushToWebhook);
    EXPECT_FALSE(popover->doneOffered());
    EXPECT_FALSE(popover->equipmentShown()) << "equipment is asked only when signed in";
    EXPECT_EQ(popover->statusLine(), "READY TO PUSH");
    ASSERT_EQ(journalFiles().size(), 1);

    // The blanks around the note are there to be trimmed: the webhook must get "Legs felt good".
    popover->setNote(QStringLiteral("  Legs felt good  "));
    popover->pushToWebhook();
    // The outcome is counted as the key is pressed, before the peer has answered. The pending push
    // goes later, which is why it is awaited.
    EXPECT_EQ(outcomes, QStringList{"pushed"});
    ASSERT_TRUE(spinUntil([&] { return !sensors->hasPendingPush(); }));
    EXPECT_EQ(sensors->pushStatus(), "Sent to 127.0.0.1");
    EXPECT_FALSE(popover->pending());
    EXPECT_EQ(requestLines().filter("/hook"), QStringList{"POST /hook"});
    const QJsonObject sent = lastBody("/hook");
    EXPECT_EQ(sent["description"].toString(), "Legs felt good");
    EXPECT_EQ(sent["name"].toString(), "Indoor ride");
    EXPECT_TRUE(journalFiles().isEmpty()) << "a pushed workout's journal goes";
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(PushFlowTest, SignedOutWithoutAWebhookTheStatusSaysSoAndPushedIsStillCounted) {
    // Undoes what the fixture's constructor set, before the sensor store is launched.
    qunsetenv("PEDALWICK_PUSH_ENDPOINT");
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    ride(30);
    popover->pushToWebhook();
    EXPECT_EQ(popover->statusLine(), "NO PUSH CONFIG — WRITE ~/.CONFIG/PEDALWICK/PUSH.JSON");
    EXPECT_EQ(outcomes, QStringList{"pushed"});
    // Nothing was sent, so the workout must keep waiting although its outcome has been counted.
    EXPECT_TRUE(popover->pending());
    EXPECT_EQ(popover->firstKey(), FirstKey::PushToWebhook) << "the key is offered again";
}

// The push has two stages. The upload runs in real time until the account is no longer busy; then
// the job is followed on virtual time, which stands still until pass() moves it. That makes the
// state in between, uploading with Done offered but no first key, a stable one to check.
TEST_F(PushFlowTest, SignedInThePushGoesToStravaAndOffersTheActivity) {
    configureJob({"complete"});
    launchSensors();
    launchAccount(stravaUser);
    makePopover();
    ride(120);
    EXPECT_EQ(popover->firstKey(), FirstKey::PushToStrava);
    EXPECT_TRUE(popover->equipmentShown()) << "the trainer was used";
    popover->setNote(QStringLiteral("Tempo"));

    popover->pushToAccount();
    // Checked before the event loop runs again, so the peer's answer cannot have been handled yet.
    EXPECT_TRUE(popover->working());
    EXPECT_TRUE(popover->statusLine().startsWith("SENDING ")) << popover->statusLine().toStdString();
    ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
    EXPECT_EQ(popover->statusLine(), "UPLOADING TO STRAVA…");
    EXPECT_TRUE(popover->working()) << "the job uploads";
    EXPECT_EQ(popover->firstKey(), FirstKey::None);
    EXPECT_TRUE(popover->doneOffered());
    EXPECT_EQ(outcomes, QStringList{"pushed"});
    EXPECT_EQ(lastBody("/api/workouts")["description"].toString(), "Tempo");

    // Three virtual seconds bring one question about the job's status. The first answer is already
    // "complete", so exactly one GET is expected below.
    pass(3.0);
    ASSERT_TRUE(spinUntil([&] { return popover->statusLine() == "ON STRAVA"; }));
    EXPECT_FALSE(popover->working());
    EXPECT_EQ(popover->firstKey(), FirstKey::ViewOnStrava);
    EXPECT_EQ(requestLines().filter("GET /api/workouts/"), QStringList{"GET /api/workouts/job%201%2F2"});
    popover->viewOnStrava();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://www.strava.com/activities/9")});

    // Done ends the pending push, the followed job and the journal file together, and asks once
    // for the popover to close.
    popover->done();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(sensors->hasPendingPush());
    EXPECT_FALSE(account->job());
    EXPECT_TRUE(journalFiles().isEmpty());
    EXPECT_EQ(outcomes, QStringList{"pushed"}) << "done reports nothing more";
}

// Until the user has loaded, where a push could go is not known: no first key (Save TCX… and Trash stay), and
// the status line says why. The launch meets the identity provider down; once it is back the user loads.
TEST_F(PushFlowTest, UntilTheUserHasLoadedNoFirstKeyIsOffered) {
    launchSensors();
    ride(60);
    // Scripted before the account launches, so that its first token request already fails. The
    // launch is told not to wait for the user, who cannot load yet.
    peer.script({{"path", "/oauth2/token"}, {"status", 503}, {"times", 100}});
    launchAccount(QJsonObject{{"id", "u-2"}, {"strava", QJsonObject{{"connected", false}}}}, false);
    makePopover();
    ASSERT_TRUE(spinUntil([&] { return !account->status().isEmpty(); }));
    // Signed in and having a user are separate states: the refresh token alone makes the account
    // signed in, while the first key needs the user.
    EXPECT_TRUE(popover->signedIn());
    EXPECT_EQ(popover->firstKey(), FirstKey::None);
    EXPECT_FALSE(popover->doneOffered()) << "Trash stays";
    EXPECT_EQ(popover->statusLine(), "CAN'T REACH PEDALWICK; YOU'RE STILL SIGNED IN");

    peer.unscript("/oauth2/token");
    // The retry waits on the scheduler, so bringing the peer back is not enough: virtual time has
    // to pass as well.
    pass(15);  // tried again
    ASSERT_TRUE(spinUntil([&] { return account->hasUser(); }));
    // This user has neither Strava nor a webhook, so the key is StravaKey rather than a push key.
    EXPECT_EQ(popover->firstKey(), FirstKey::StravaKey);
    EXPECT_EQ(popover->statusLine(), QString());
}

TEST_F(PushFlowTest, ARefusedJobShowsTheRefusalAndDoneEndsIt) {
    configureJob({"failed"}, QStringLiteral("Activity already exists"));
    launchSensors();
    launchAccount(stravaUser);
    makePopover();
    ride(60);
    popover->pushToAccount();
    ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
    pass(3.0);
    // The status line puts the job's error after its own words and in capitals: "Activity already
    // exists" ends as "ACTIVITY ALREADY EXISTS".
    ASSERT_TRUE(spinUntil([&] { return popover->statusLine() == "STRAVA REFUSED IT: ACTIVITY ALREADY EXISTS"; }));
    EXPECT_EQ(popover->firstKey(), FirstKey::None);
    // A refusal leaves no first key, so Done is the way to let go of the workout.
    EXPECT_TRUE(popover->doneOffered());
    popover->done();
    EXPECT_FALSE(sensors->hasPendingPush());
}

// The address comes from the server's answer and would be opened on the rider's computer. The
// cases cover other schemes, plain http to the right host, https without a host, and text without
// a scheme.
TEST_F(PushFlowTest, OnlyAnHttpsActivityAddressIsOffered) {
    const char* addresses[] = {"javascript:alert(1)", "http://www.strava.com/activities/9", "file:///etc/passwd",
                               "https://", "not a url at all"};
    launchSensors();
    launchAccount(stravaUser);
    makePopover();
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        ride(30);
        // Each ride is a new workout with an id of its own, so the scripted answer is made anew in
        // each round to name the one now pending.
        const QString id = QString::fromStdString(sensors->pendingPush()->workout_id());
        peer.script({{"method", "POST"}, {"path", "/api/workouts"},
                     {"json", QJsonObject{{"job", QJsonObject{{"id", "j"}, {"workoutId", id}, {"status", "complete"},
                                                              {"error", ""}, {"stravaActivityUrl", address}}}}}});
        popover->pushToAccount();
        ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
        // The workout did arrive, so the status says "SENT" rather than "ON STRAVA" and no key
        // leads to the address.
        EXPECT_EQ(popover->statusLine(), "SENT");
        EXPECT_EQ(popover->firstKey(), FirstKey::None);
        // Called although its key is not offered: the method itself must refuse the address, not
        // just the key's absence.
        popover->viewOnStrava();
        EXPECT_TRUE(opened.isEmpty());
        // Ends the pending workout and its job before the next address is tried.
        popover->done();
    }
}

TEST_F(PushFlowTest, TheFirstKeyFollowsTheAccountAndIgnoresAnEarlierWorkoutsJob) {
    // The cases differ in the user alone: Strava connected gives PushToStrava, a configured
    // webhook without Strava gives Push, and neither gives StravaKey. The sensor store lives
    // through all of them, while the account and the popover are made anew each time.
    const struct {
        const char* name;
        QJsonObject user;
        FirstKey key;
    } cases[] = {
        {"strava", stravaUser, FirstKey::PushToStrava},
        {"webhook", {{"id", "u"}, {"strava", QJsonObject{{"connected", false}}}, {"webhook", QJsonObject{{"configured", true}}}},
         FirstKey::Push},
        {"neither", {{"id", "u"}, {"strava", QJsonObject{{"connected", false}}}}, FirstKey::StravaKey},
    };
    launchSensors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launchAccount(c.user);
        makePopover();
        ride(30);
        EXPECT_EQ(popover->firstKey(), c.key);
        EXPECT_FALSE(popover->doneOffered()) << "Trash is offered";
        // Clears the pending workout, so that the next user meets a ride of their own.
        popover->trash();
    }

    // The account follows a job of a workout that is gone; the next workout does not count it as its own.
    configureJob({"processing"});
    launchAccount(stravaUser);
    makePopover();
    ride(30);
    popover->pushToAccount();
    ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
    ASSERT_TRUE(account->job());
    // The next workout starts without done(), which would have dropped the job. The account
    // therefore holds a job while another workout is pending, and the popover must offer that
    // workout its own push.
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(30);
    sensors->stopWorkout();
    EXPECT_TRUE(account->job());
    EXPECT_EQ(popover->firstKey(), FirstKey::PushToStrava);
    EXPECT_FALSE(popover->doneOffered());
}

// Both rounds launch both stores again, and the counters are reset by hand because they belong to
// the fixture.
TEST_F(PushFlowTest, TrashCountsTheOutcomeAndTheJournalGoes) {
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        outcomes.clear();
        closes = 0;
        launchSensors();
        launchAccount(signedIn ? std::optional<QJsonObject>(stravaUser) : std::nullopt);
        makePopover();
        ride(40);
        // Gives the first device a verdict, so that there is something for the trash to empty or
        // leave.
        popover->equipment()->press(popover->equipment()->data(popover->equipment()->index(0), EquipmentVerdicts::IdRole).toString(), true);
        popover->trash();
        EXPECT_EQ(outcomes, QStringList{"trashed"});
        EXPECT_FALSE(sensors->hasPendingPush());
        EXPECT_TRUE(journalFiles().isEmpty());
        EXPECT_EQ(closes, 1);
        // Signed in, the trash empties the verdicts; signed out it leaves them.
        EXPECT_EQ(popover->equipment()->verdicts()[0].worked.has_value(), !signedIn);
    }
}

// Consent alone decides whether a report goes, not the way the workout ends, so both ways out are
// tried with and without it. One popover serves the four rounds, which keeps the reference to its
// equipment valid.
TEST_F(PushFlowTest, TheEquipmentReportGoesWithThePushOrTrashOnlyWithConsent) {
    launchSensors();
    launchAccount(stravaUser);
    makePopover();
    EquipmentVerdicts& equipment = *popover->equipment();
    const struct {
        bool consent;
        bool trash;
        int reports;
    } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 1}, {true, true, 1}};
    const QString reportRequest = QStringLiteral("POST /api/device-reports");
    // Counts across rounds, as the peer keeps its requests: 0, 0, 1 and then 2 are expected.
    int sentToPeer = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "consent " << c.consent << " trash " << c.trash);
        reports.clear();
        outcomes.clear();
        // Set explicitly in each round, since the choice is stored in the settings and would
        // otherwise carry over.
        popover->setShareEquipmentReports(c.consent);
        ride(40);
        ASSERT_EQ(equipment.count(), 1);
        const QString trainer = equipment.data(equipment.index(0), EquipmentVerdicts::IdRole).toString();
        equipment.press(trainer, false);
        equipment.setNote(trainer, QStringLiteral("dropped twice"));
        if (c.trash) {
            popover->trash();
        } else {
            popover->pushToAccount();
            // The report is checked after the upload's answer and done(), so the push round covers
            // the whole way out.
            ASSERT_TRUE(spinUntil([&] { return !account->busy(); }));
            popover->done();
        }
        EXPECT_EQ(outcomes, QStringList{c.trash ? "trashed" : "pushed"});
        ASSERT_EQ(reports.size(), c.reports);
        sentToPeer += c.reports;
        // A report sent without consent would reach the peer before the next one sent with it.
        ASSERT_TRUE(spinUntil([&] { return requestLines().count(reportRequest) >= sentToPeer; }));
        // The wait above ends at "at least"; this catches one too many.
        EXPECT_EQ(requestLines().count(reportRequest), sentToPeer) << "the account server gets only consented reports";
        if (c.reports == 0) continue;
        // What the popover handed over and what the peer received are compared as parsed objects,
        // so spacing and key order do not matter.
        EXPECT_EQ(lastBody(QStringLiteral("/api/device-reports")), QJsonDocument::fromJson(reports[0].toUtf8()).object());
        const QJsonObject report = QJsonDocument::fromJson(reports[0].toUtf8()).object();
        const QJsonArray devices = report["devices"].toArray();
        ASSERT_EQ(devices.size(), 1);
        EXPECT_EQ(devices[0]["worked"], QJsonValue(false));
        EXPECT_EQ(devices[0]["note"].toString(), "dropped twice");
        // Searches the raw text, so the id would be found under whatever key it stood.
        EXPECT_FALSE(reports[0].contains(trainer)) << "the device id never leaves the computer";
    }
    // The last round gave consent, and the choice has to be in the settings themselves, not just
    // in the popover.
    EXPECT_TRUE(settings.value(SettingKey<bool>{SensorStore::shareEquipmentReportsKey, false}));
}

// Saving is not a way out for the workout: it counts no outcome, and the pending push and its
// journal stay.
TEST_F(PushFlowTest, TheTcxFileIsWrittenWholeAndValidAndTheWorkoutStaysPending) {
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    ride(75);
    EXPECT_TRUE(popover->tcxFileName().startsWith("PedalWick ")) << popover->tcxFileName().toStdString();
    EXPECT_TRUE(popover->tcxFileName().endsWith(" Indoor ride.tcx"));

    const QString path = root.filePath(popover->tcxFileName());
    popover->saveTcx(QUrl::fromLocalFile(path));
    ASSERT_TRUE(QFile::exists(path));
    QProcess lint;
    // Needs xmllint on the machine; if it cannot start, the wait below fails. The schema is read
    // from the fixtures folder.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                           QStringLiteral(PEDALWICK_FIXTURES_DIR "/tcx/TrainingCenterDatabasev2.xsd"), path});
    ASSERT_TRUE(lint.waitForFinished(30'000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One track point for each second ridden: 75 seconds give 75.
    EXPECT_EQ(file.readAll().count("<Trackpoint>"), 75);
    EXPECT_TRUE(sensors->hasPendingPush()) << "saving keeps the workout waiting";
    EXPECT_EQ(journalFiles().size(), 1) << "and its journal";

    const QString unwritable = root.filePath(QStringLiteral("missing/folder/x.tcx"));
    popover->saveTcx(QUrl::fromLocalFile(unwritable));
    // An empty address neither writes nor logs anything, which is why just two lines are expected
    // below.
    popover->saveTcx(QUrl());
    QStringList lines;
    for (const auto& r : logs.records()) {
        if (r.target == "workout" && QString::fromStdString(r.message).contains("TCX")) {
            // Keeps the text before the first colon, which cuts the system's reason off the
            // failure line.
            lines << QString::fromStdString(r.message).section(u':', 0, 0);
        }
    }
    EXPECT_EQ(lines, (QStringList{"Saved TCX to " + path, "Saving TCX to " + unwritable + " failed"}));
    EXPECT_TRUE(outcomes.isEmpty());
}

// Save TCX… in a home folder without a Downloads folder: the dialog starts in the first of Downloads, Documents
// and the home folder that exists. A file that cannot be written is named in an alert with the system's reason,
// until dismissed; the log line stays as it was and the workout keeps waiting.
TEST_F(PushFlowTest, SaveTcxStartsInAFolderThatExistsAndAFailureIsShown) {
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    ride(30);
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    // Restores the environment even when an ASSERT leaves the test early, as later tests run in
    // the same process.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", previousHome);
        qputenv("XDG_CONFIG_HOME", previousConfig);
    });
    qputenv("HOME", QFile::encodeName(home));
    // Qt looks up the user's folders in user-dirs.dirs under this path. Without that file it falls
    // back to the default names in the home folder, whatever the machine has configured.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("xdg"))));  // no user-dirs.dirs

    // The folders are made from the last choice to the first, so each new one must win over the
    // one before: home, then Documents, then Downloads.
    EXPECT_EQ(popover->tcxFolder().toLocalFile(), home);
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(popover->tcxFolder().toLocalFile(), home + QStringLiteral("/Documents"));
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Downloads")));
    EXPECT_EQ(popover->tcxFolder().toLocalFile(), home + QStringLiteral("/Downloads"));
    ASSERT_TRUE(QDir(home).rmdir(QStringLiteral("Downloads")));

    // The answer of a dialog that started in the missing Downloads folder.
    const QString name = popover->tcxFileName();
    const QString missing = home + QStringLiteral("/Downloads/") + name;
    // Drops what the launches and the ride logged, so the failed save must be the one record left.
    logs.clear();
    popover->saveTcx(QUrl::fromLocalFile(missing));
    // The alert names the file alone, while the log line below has the whole path.
    EXPECT_EQ(popover->tcxFailure(), QStringLiteral("Cannot save ") + name + QStringLiteral(": No such file or directory"));
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, logging::LogLevel::Error);
    EXPECT_EQ(QString::fromStdString(logs.records()[0].message),
              QStringLiteral("Saving TCX to ") + missing + QStringLiteral(" failed: No such file or directory"));
    EXPECT_TRUE(sensors->hasPendingPush());
    popover->dismissTcxFailure();
    EXPECT_EQ(popover->tcxFailure(), QString());
    popover->saveTcx(QUrl::fromLocalFile(home + QStringLiteral("/Documents/") + name));
    EXPECT_EQ(popover->tcxFailure(), QString()) << "a save that works shows nothing";
    EXPECT_TRUE(QFile::exists(home + QStringLiteral("/Documents/") + name));
}

// The limit shows in both places that hold the note, the popover and the pending workout: 2500
// characters in, 2000 kept.
TEST_F(PushFlowTest, TheNoteKeepsTwoThousandCharactersForItsWorkoutOnly) {
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    ride(30);
    popover->setNote(QString(2500, u'a'));
    EXPECT_EQ(popover->note().size(), 2000);
    EXPECT_EQ(sensors->pendingPush()->note().size(), 2000u);
    ride(30);
    EXPECT_EQ(popover->note(), "") << "the next workout starts with an empty note";
}

// Through the main window's wiring: the workout that becomes the pending push saves its FTP once, signed in;
// the same workout restored from its journal at the next launch sends nothing.
TEST_F(PushFlowTest, AFinishedFtpTestIsSavedOnceWhenItEndsAndNotAgainAtTheNextLaunch) {
    // 400 seconds lead past the warm-up, which is needed for an estimate. The rider then stops
    // pedalling, and the workout ends four seconds later.
    const auto rampTest = [this] {
        sensors->startWorkout(plan::builtin_plans().at(0));  // the ramp test
        scheduler.advance(400);
        central->world().setEffort(RiderEffort::Stop, clock.monotonicSeconds());
        scheduler.advance(4);
        sensors->stopWorkout();
    };
    // The order matters: the signed-out round trashes its workout, while the signed-in round comes
    // last and leaves its own waiting in the journal for the launch after the loop.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        // The view uses both stores and launchSensors() does not drop it, so it has to go first.
        view.reset();
        launchSensors();
        launchAccount(signedIn ? std::optional<QJsonObject>(stravaUser) : std::nullopt);
        makeView();
        view->appeared();
        rampTest();
        ASSERT_TRUE(sensors->hasPendingPush());
        const auto estimate = sensors->pendingPush()->ftp_estimate();
        // Stops the test before the estimate is dereferenced below; without one there would be
        // nothing to save either.
        ASSERT_TRUE(estimate);
        EXPECT_EQ(view->pushPopover()->rows().first().toMap()["label"].toString(), "FTP");
        if (signedIn) {
            ASSERT_TRUE(spinUntil([&] { return requestLines().contains("PUT /api/me/ftp"); }));
            EXPECT_EQ(lastBody(QStringLiteral("/api/me/ftp")),
                      (QJsonObject{{"watts", estimate->ftp_watts}, {"test", "ramp"}}));
            EXPECT_TRUE(spinUntil([&] { return account->status() == AccountTexts::ftpSaved(estimate->ftp_watts); }))
                << account->status().toStdString();
        } else {
            view->pushPopover()->trash();  // nothing waits for the next round
        }
        // Gives a second, unwanted request the chance to arrive before the count. The peer's list
        // spans both rounds, and the signed-out one must have added nothing to it.
        pass(1);
        EXPECT_EQ(requestLines().count("PUT /api/me/ftp"), signedIn ? 1 : 0);
    }

    // The next launch finds the finished test waiting in its journal and shows it again, saving nothing.
    view.reset();
    launchSensors();
    // The pending workout comes from the journal file, as this sensor store has recorded nothing
    // itself.
    ASSERT_TRUE(sensors->hasPendingPush());
    launchAccount(stravaUser);
    makeView();
    view->appeared();
    scheduler.runDue();
    EXPECT_TRUE(view->showPush());
    pass(1);
    // Still the one request from the loop: the account is signed in and an estimate exists, so a
    // repeated save would show here as 2.
    EXPECT_EQ(requestLines().count("PUT /api/me/ftp"), 1);

    // A free ride is no test.
    view->pushPopover()->trash();
    ride(30);
    pass(1);
    EXPECT_EQ(requestLines().count("PUT /api/me/ftp"), 1);
}

// An FTP test started during a ride and stopped in its warm-up measured nothing: no estimate and no FTP row,
// the rider's FTP stays as it was, and nothing goes to the account.
TEST_F(PushFlowTest, AnFtpTestStoppedInItsWarmUpInsideARideMeasuresNothing) {
    launchSensors();
    // Signed in, so that an estimate would have somewhere to go and the missing request means
    // something.
    launchAccount(stravaUser);
    makeView();
    // A known value to compare with at the end: an estimate taken from the free ride would have
    // changed it.
    settings.set(PlanLibrary::ftpKey, qint64{250});
    // Begins after the launches, so its messages are those of the ride and the test alone.
    testing_support::LogCapture capture{logging::LogLevel::Info};
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(90);  // riding freely at about 165 W
    sensors->startWorkout(plan::builtin_plans().at(0));  // the ramp test goes on in the same ride
    scheduler.advance(60);  // its warm-up, at 80 W
    // Makes sure the plan is still in its first step; past it, the checks below would be about
    // another case.
    ASSERT_EQ(sensors->snapshot().planStepIndex, 0);
    sensors->stopWorkout();
    scheduler.runDue();
    pass(0.5);
    ASSERT_TRUE(sensors->hasPendingPush());
    // 90 and 60 seconds make 150 samples, with one allowed to be missing. Two separate workouts
    // would leave about 60 here.
    EXPECT_GE(sensors->pendingPush()->payload().summary.sample_count, 149) << "one workout of both parts";
    EXPECT_EQ(sensors->pendingPush()->ftp_estimate(), std::nullopt);
    EXPECT_EQ(sensors->snapshot().ftpResult, std::nullopt);
    EXPECT_EQ(settings.value(PlanLibrary::ftpKey), 250);
    for (const QVariant& row : view->pushPopover()->rows()) EXPECT_NE(row.toMap()["label"].toString(), "FTP");
    for (const std::string& message : capture.messages()) EXPECT_FALSE(message.starts_with("FTP test")) << message;
    EXPECT_FALSE(requestLines().contains("PUT /api/me/ftp"));
}

// A test past its warm-up is measured from its own start: the stronger minute ridden before it does not count.
TEST_F(PushFlowTest, AnFtpTestInsideARideIsMeasuredFromItsOwnStart) {
    launchSensors();
    launchAccount(std::nullopt);
    makePopover();
    sensors->startWorkout(recording::WorkoutMode::Biking);
    scheduler.advance(90);  // riding freely at about 165 W
    sensors->startWorkout(plan::builtin_plans().at(0));
    scheduler.advance(410);  // the warm-up, a minute at 120 W and most of one at 140 W
    // The third step has been reached, so the warm-up is over and an estimate is due.
    ASSERT_EQ(sensors->snapshot().planStepIndex, 2);
    sensors->stopWorkout();
    ASSERT_TRUE(sensors->hasPendingPush());
    const auto estimate = sensors->pendingPush()->ftp_estimate();
    ASSERT_TRUE(estimate);
    // The bounds separate the two readings. A best minute of 50 seconds at 140 W and 10 at 120 W,
    // for instance, averages about 137 W, while one taken from the free ride would be near 165 W.
    EXPECT_GT(estimate->best_watts, 125);
    EXPECT_LT(estimate->best_watts, 145) << "the minute of the free ride before the test is left out";
}

}  // namespace
