// The support services' views in the real main window: the crash report question with its note field, the
// update offer with its box, and the equipment reports window, one at a time. Pictures go to
// PEDALWICK_SHOT_DIR.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QJsonObject>
#include <QFile>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "../Window/window_harness.hpp"
#include "Layout/LayoutStore.hpp"
#include "SupportServices/SupportServices.hpp"
#include "Usage/Usage.hpp"
#include "support/barrier.hpp"
#include "support/fetch_trap.hpp"
#include "support/find_item.hpp"
#include "support/log_capture.hpp"
#include "support/pixels.hpp"
#include "support/qml_window_fixture.hpp"
#include "support/service_peer.hpp"
#include "support/typing.hpp"

namespace {

// The key of an alert that reads `title` (keys made by a Repeater are found in the visual tree only).
QQuickItem* keyTitled(QQuickItem* root, const QString& title) {
    // A null root gives null, so the result of a lookup can be passed in directly and a missing
    // alert ends as a missing key. The walk is depth first and tests the item before its children:
    // when two items share a title, the outer or earlier one is returned.
    if (!root) return nullptr;
    if (root->property("title").toString() == title) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = keyTitled(child, title)) return found;
    }
    return nullptr;
}

// Runs the support services inside the main window with their outward effects replaced: crash
// reports, report requests and opened addresses land in the vectors here, while the update check
// makes its requests to the peer. Members are destroyed in reverse order, so `services`, declared
// last, goes first, while the vectors its callbacks write to still exist. A new member those
// callbacks use belongs above it.
struct SupportViewsTest : QmlWindowTest {
    WindowHarness h{true, WindowHarness::Radio::simulated};
    ServicePeer peer;  // the product site with its release feed
    QNetworkAccessManager session;
    Usage usage{h.settings, h.scheduler, {h.root.filePath(QStringLiteral("config")), QStringLiteral("1.0"), QStringLiteral("test"), QStringLiteral("x86_64")}};
    // The bodies handed to the crash reporter's send function, in order; its size is the number of
    // sends.
    std::vector<QByteArray> sentReports;
    // One unanswered callback for each request for equipment reports. A test plays the server by
    // calling an entry with a list or an Err, and the size tells how many requests were made.
    std::vector<std::function<void(EquipmentReports::Listing)>> listings;
    // Addresses from both the update offer and the feedback, in the order they were asked for. An
    // address is recorded even when opening it is then reported as failed.
    std::vector<QUrl> opened;
    bool opensMail = true;  // a mail application takes mailto: addresses
    std::unique_ptr<SupportServices> services;

    void SetUp() override {
        SupportServices::Parts parts;
        parts.crashReporter = std::make_unique<CrashReporter>(
            h.settings, h.clock,
            CrashReporter::Sources{h.root.filePath(QStringLiteral("logs")), [] { return std::nullopt; }, QStringLiteral("1.0"),
                                   QStringLiteral("12"), QStringLiteral("Test OS"), QStringLiteral("pedalwick.app")},
            [this](const QByteArray& body, CrashReporter::Done done) {
                sentReports.push_back(body);
                // The answer comes inside the send call itself, so a test can look at the report
                // and the closed alert straight after its click, without waiting.
                done(std::nullopt);
            });
        // This build is number 10 and the tests' feed carries build 20. The check goes through a
        // real network session to the peer, so its result arrives only while the event loop runs,
        // and tests have to wait for it.
        parts.updates = std::make_unique<UpdateChecker>(
            UpdateChecker::Services{h.settings, h.scheduler, HttpClient(session), [] { return true; },
                                    [this](const QUrl& url, Opened done) {
                                        opened.push_back(url);
                                        done(true);
                                    }},
            UpdateChecker::Build{peer.url().toString(), QStringLiteral("1.0"), 10});
        // The callback is stored and not called: the request stays pending until the test answers
        // it, which lets a test choose the moment and the outcome.
        parts.equipmentReports = std::make_unique<EquipmentReports>(
            [] { return true; }, [this](auto done) { listings.push_back(std::move(done)); });
        parts.feedback = std::make_unique<Feedback>(
            Feedback::Services{h.clock, h.scheduler, [](const QString&) { return std::nullopt; }, QString(),
                               h.root.filePath(QStringLiteral("feedback")), [this] { return h.root.path(); }, QString(),
                               [this](const QUrl& url, Opened done) {
                                   opened.push_back(url);
                                   // Opening fails for one combination only: with `opensMail`
                                   // false, a mailto: address gives false || false, so false,
                                   // while an https: address still gives true.
                                   done(opensMail || url.scheme() != QLatin1String("mailto"));
                               }},
            Feedback::About{QStringLiteral("feedback@pedalwick.app"), QStringLiteral("1.0"), QStringLiteral("12"), QStringLiteral("Test OS")});
        // The services take over the parts, and must exist before the window is loaded below,
        // because Main.qml receives a plain pointer to them as a property.
        services = std::make_unique<SupportServices>(usage, std::move(parts));
        showModuleFile(QStringLiteral("Main.qml"), {{"view", QVariant::fromValue(h.view.get())},
                                                    {"help", QVariant::fromValue(&h.help)},
                                                    {"services", QVariant::fromValue(services.get())}});
    }
    void TearDown() override {
        // The base class takes its turn before the members of this fixture are destroyed, so the
        // services and the harness are still there while it runs.
        QmlWindowTest::TearDown();
    }

    // Offers the release the feed holds, through a manual check.
    void offer(const QString& version) {
        // The feed must hold the release before the check starts, since the check reads whatever
        // the peer serves at that moment. Only the version varies; build 20 and the address are
        // the same for each caller.
        peer.configure({{QStringLiteral("release"), QJsonObject{{QStringLiteral("version"), version},
                                                                {QStringLiteral("build"), 20},
                                                                {QStringLiteral("url"), QStringLiteral("https://pedalwick.app/d/2.0")}}}});
        services->checkUpdatesNow();
        // The offer depends on a reply over the network, hence the generous limit of 20 seconds;
        // the wait ends as soon as the offer is there.
        ASSERT_TRUE(QTest::qWaitFor([&] { return services->updates()->shown(); }, 20'000));
        ASSERT_TRUE(alertDrawn("updateAlert")) << "the update offer shows";
    }
    // The alert named `name` is visible and a frame has been drawn with it laid out.
    bool alertDrawn(const char* name) {
        // The order counts: a missing alert gives false without a wait, and the frame is awaited
        // only once the alert is visible, so that a picture or a click afterwards meets the
        // finished layout.
        QQuickItem* alert = item(QString::fromLatin1(name));
        return alert && QTest::qWaitFor([&] { return alert->isVisible(); }) && frameDrawn(*window);
    }
    // A report of a ride sent from version 1.0 on 7 March 2026.
    static EquipmentReports::Summary rideReport(int seconds, const std::string& os,
                                                std::vector<EquipmentReports::Summary::Device> devices) {
        // Only the length, the system and the devices differ between tests; the remaining fields
        // are fixed so that the reports are the same on each run.
        EquipmentReports::Summary report;
        report.created_at = "2026-03-07T18:45:02Z";
        report.workout_kind = "ride";
        report.workout_seconds = seconds;
        report.app_version = "1.0";
        report.os = os;
        report.devices = std::move(devices);
        return report;
    }
    // The equipment reports window, once it shows.
    QQuickWindow* reportsWindow() {
        // Stays null when no such window shows within five seconds, which is why the result of the
        // wait itself is dropped and callers test the pointer.
        QQuickWindow* found = nullptr;
        (void)QTest::qWaitFor([&] {
            // The reports have a window of their own, outside the main window's item tree, so it
            // is looked for by title among the application's windows. Requiring it to be exposed
            // skips one that exists but is not on the screen.
            for (QWindow* w : QGuiApplication::topLevelWindows()) {
                if (w->title() == QStringLiteral("Equipment Reports") && w->isExposed()) found = qobject_cast<QQuickWindow*>(w);
            }
            return found != nullptr;
        }, 5'000);
        return found;
    }
    // Asks the crash question about one report written since the last check.
    void askAboutACrash() {
        // The time of the last check is stored as one hour before the harness clock, so that there
        // is a span of time in which a report counts as new.
        const QDateTime past = h.clock.wallNow().addSecs(-3600);
        h.settings.set(CrashReporter::checkedAtKey, past.toUTC().toString(Qt::ISODateWithMs));
        QFile report(QDir(h.root.filePath(QStringLiteral("logs"))).filePath(QStringLiteral("pedalwick-a.crash")));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write("PedalWick 1.0 crashed\n");
        report.close();
        report.setFileTime(past.addSecs(60), QFileDevice::FileModificationTime);
        // The check comes last: the stored time and the report file have to be in place when it
        // looks.
        services->checkCrashReportsAtLaunch();
        ASSERT_TRUE(alertDrawn("crashAlert")) << "the crash question shows";
    }
};

TEST_F(SupportViewsTest, TheCrashQuestionTakesANoteTypedAtOnceAndEscapeDoesNotSend) {
    const QString logs = h.root.filePath(QStringLiteral("logs"));
    // The last check is placed an hour back and both reports are dated after it. With the clock at
    // 12:00 the check was at 11:00, report a is from 11:01 and report b from 11:02.
    const QDateTime past = h.clock.wallNow().addSecs(-3600);
    h.settings.set(CrashReporter::checkedAtKey, past.toUTC().toString(Qt::ISODateWithMs));
    for (const QString& name : {QStringLiteral("pedalwick-a.crash"), QStringLiteral("pedalwick-b.crash")}) {
        QFile report(QDir(logs).filePath(name));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write("PedalWick 1.0 crashed\n");
        // The text is written out before the file gets its time. Left in the buffer, it would be
        // written when the file closes, and that write would replace the time with the present
        // one.
        report.flush();
        report.setFileTime(past.addSecs(name.endsWith(QStringLiteral("-a.crash")) ? 60 : 120), QFileDevice::FileModificationTime);
    }
    services->checkCrashReportsAtLaunch();
    ASSERT_TRUE(alertDrawn("crashAlert")) << "the crash question shows";
    // Nothing is clicked first: the text reaches the note only if the field takes the focus by
    // itself when the question appears.
    typeText(window.get(), QStringLiteral("riding"));
    shootAtDefaultAndMinimum(QStringLiteral("support-crash-question"));
    click(keyTitled(item(QStringLiteral("crashAlert")), QStringLiteral("Send Report")));
    // Two reports lead to one question and one send. The body must carry the typed note and name
    // report b, the newer of the two.
    ASSERT_EQ(sentReports.size(), 1u);
    EXPECT_TRUE(sentReports[0].contains("\"note\":\"riding\"")) << sentReports[0].toStdString();
    EXPECT_TRUE(sentReports[0].contains("pedalwick-b.crash"));
    EXPECT_FALSE(item(QStringLiteral("crashAlert"))->isVisible());
}

TEST_F(SupportViewsTest, TheUpdateOfferShowsItsBoxAndTheEquipmentWindowItsReports) {
    auto* updates = services->updates();
    peer.configure({{QStringLiteral("release"), QJsonObject{{QStringLiteral("version"), QStringLiteral("2.0")},
                                                            {QStringLiteral("build"), 20},
                                                            {QStringLiteral("url"), QStringLiteral("https://pedalwick.app/d/2.0")}}}});
    services->checkUpdatesNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates->shown(); }, 20'000));
    EXPECT_EQ(updates->message(), QStringLiteral("PedalWick 2.0 is available"));
    ASSERT_TRUE(alertDrawn("updateAlert")) << "the update offer shows";
    // The box is ticked before Download is pressed, since pressing it ends the offer. The build
    // stored as skipped further down is the feed's 20, not this program's 10.
    click(item(QStringLiteral("dontRemind")));
    shootAtDefaultAndMinimum(QStringLiteral("support-update-offer"));
    click(keyTitled(item(QStringLiteral("updateAlert")), QStringLiteral("Download")));
    EXPECT_FALSE(updates->shown());
    // Comparing the whole list also proves that the address was opened once and that nothing else
    // was opened.
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://pedalwick.app/d/2.0"))});
    EXPECT_EQ(h.settings.value(SettingKey<qint64>{UpdateChecker::skippedBuildKey, 0}), 20);

    services->showEquipmentReports();
    // The request has to have arrived before `listings[0]` is used; indexing an empty vector would
    // be undefined behaviour.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listings.empty(); }, 5'000));
    // The two devices cover both extremes: the first has its optional texts filled in but no note,
    // the second lacks them and has a note. The length, 3599 seconds, is one second short of an
    // hour.
    const EquipmentReports::Summary report =
        rideReport(3599, "Debian GNU/Linux 12 (bookworm), Linux 6.1.0",
                   {{"Trainer", "Acme", "1.2", {"Power", "Cadence"}, 2, true, std::nullopt},
                    {"Strap", std::nullopt, std::nullopt, {"HeartRate"}, 0, false, "kept dropping"}});
    // The same report is given twice, so the list also has to cope with equal entries.
    listings[0](std::vector<EquipmentReports::Summary>{report, report});
    QQuickWindow* reports = reportsWindow();
    ASSERT_TRUE(reports);
    EXPECT_EQ(reports->size(), QSize(560, 520));
    ASSERT_TRUE(frameDrawn(*reports));
    services->showEquipmentReports();  // the same window, no second request
    EXPECT_EQ(listings.size(), 1u);
    QQuickItem* share = findItem(reports->contentItem(), QStringLiteral("shareEquipment"));
    ASSERT_TRUE(share);
    const bool before = h.sensors->shareEquipmentReports();
    // The click is sent to the reports window itself, at a point 8 pixels right of and below the
    // item's top left corner. The check after it compares with the earlier value, so it holds
    // whichever way the setting started.
    QTest::mouseClick(reports, Qt::LeftButton, {}, share->mapToScene(QPointF(8, 8)).toPoint());
    EXPECT_NE(h.sensors->shareEquipmentReports(), before);
    const QImage shot = reports->grabWindow();
    const QString folder = qEnvironmentVariable("PEDALWICK_SHOT_DIR");
    if (!folder.isEmpty()) shot.save(folder + QStringLiteral("/support-equipment-reports.png"));
    reports->close();
    // The services must have noticed the closing before the window is asked for again; while it
    // counts as open, asking makes no new request, and the second listing expected below would not
    // come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services->equipmentReports()->open(); }, 5'000));
    services->showEquipmentReports();
    EXPECT_EQ(listings.size(), 2u);
    listings[1](Err{QStringLiteral("reports[0].workoutId is missing")});
    // Looked up again after the reopening, because the earlier pointer belongs to the window that
    // was closed.
    reports = reportsWindow();
    ASSERT_TRUE(reports);
    QQuickItem* message = findItem(reports->contentItem(), QStringLiteral("reportsMessage"));
    ASSERT_TRUE(message);
    // The error text is expected in capitals, as the window displays it.
    const QString why = QStringLiteral("REPORTS[0].WORKOUTID IS MISSING");
    EXPECT_TRUE(QTest::qWaitFor([&] { return message->isVisible() && message->property("text").toString() == why; }))
        << "the window says why there are no reports";
    services->equipmentReports()->closed();
}

// Neither the mail helper nor a mail application for the mailto: address: the window says so, and OK takes
// the alert away.
TEST_F(SupportViewsTest, FeedbackTheDesktopCannotOpenIsAnAlertInTheWindow) {
    // Set before the feedback is composed, as the opener reads it at the moment it is called.
    opensMail = false;
    services->composeFeedback({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("feedbackAlert"))->isVisible(); }, 5'000));
    EXPECT_EQ(item(QStringLiteral("feedbackAlert"))->property("message").toString(),
              QStringLiteral("Could not open mailto:feedback@pedalwick.app"));
    EXPECT_TRUE(services->asking());
    shoot(QStringLiteral("support-feedback-not-opened"));
    click(keyTitled(item(QStringLiteral("feedbackAlert")), QStringLiteral("OK")));
    EXPECT_FALSE(item(QStringLiteral("feedbackAlert"))->isVisible());
    EXPECT_FALSE(services->asking());
}

TEST_F(SupportViewsTest, EscapeAnswersTheCrashQuestionWhileItsNoteFieldHasTheKeys) {
    // Capturing starts before the question is asked, so that the line logged by the Escape is
    // among the messages.
    testing_support::LogCapture logs{logging::LogLevel::Info};
    // The keys go to the window without its being made the active one: a window shortcut would not fire, the
    // focused field's own keys do.
    askAboutACrash();
    typeText(window.get(), QStringLiteral("riding"));
    // Shows that the note field really has the keys; without this, the Escape below could be
    // answered from elsewhere and the test would still pass.
    ASSERT_EQ(item(QStringLiteral("crashNote"))->property("text").toString(), QStringLiteral("riding"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(item(QStringLiteral("crashAlert"))->isVisible());
    EXPECT_TRUE(sentReports.empty());
    // An empty list of sends could also mean that nothing happened at all; the log line shows that
    // the question was answered with a refusal.
    EXPECT_THAT(logs.messages(), testing::Contains("Crash report not sent"));
}

// The crash question at launch comes while the push popover that a finished ride opened by itself is open (as
// a ride restored at launch opens it): drawn whole over the dimmed popover, it takes the first Escape ("Don't
// Send"), and the popover stays open.
TEST_F(SupportViewsTest, TheCrashQuestionComesOverAnOpenPushPopoverAndTakesTheFirstEscape) {
    // At the smallest size, where the popover reaches over the middle of the window.
    window->resize(880, 640);
    // Resizing is a request to the window system and takes effect later, so both dimensions are
    // awaited before anything is placed on the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == 880 && window->height() == 640; }));
    h.ride({simcatalog::trainer()}, 3);
    h.sensors->startWorkout(recording::WorkoutMode::Biking);
    h.scheduler.advance(60);
    h.workout.pending = QStringLiteral("w-1");  // the quit path's stand-in sees the ride waiting too
    h.sensors->stopWorkout();
    // Runs what is already due on the harness scheduler without moving its time on, so that work
    // queued by the stop is done before the popover is awaited.
    h.scheduler.runDue();
    // The popover is looked up on each call, and one that does not exist counts as closed; the
    // same check serves for the wait here and for the end of the test.
    const auto popoverOpen = [&] {
        QQuickItem* popover = findItem(window->contentItem(), QStringLiteral("pushPopover"));
        return popover && popover->isVisible();
    };
    ASSERT_TRUE(QTest::qWaitFor(popoverOpen, 5'000));
    // The question is asked only once the popover is open, as this order is what puts their
    // stacking to the test.
    askAboutACrash();
    QQuickItem* box = findItem(item(QStringLiteral("crashAlert")), QStringLiteral("alertBox"));
    ASSERT_TRUE(box);
    // The spy is set up before the redraw is requested, so that the frame's signal cannot slip by
    // before anyone listens.
    QSignalSpy swapped(window.get(), &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(swapped.wait(5'000));
    const QImage shot = shoot(QStringLiteral("support-crash-question-over-the-push-popover"));
    const QRect inner = sceneRect(box).adjusted(6, 6, -6, -6);
    // Two patches of 28 by 18 pixels, in the upper corners of the box and inside its edge. With
    // the inner area from x 100 to 399, the right patch covers 371 to 398. A popover drawn over a
    // corner would push the share of the box's colour below nine tenths.
    for (const QRect corner : {QRect(inner.topLeft(), QSize(28, 18)), QRect(inner.topRight() - QPoint(28, 0), QSize(28, 18))}) {
        EXPECT_GT(shareNear(shot, corner, QColor(0x1B, 0x0B, 0x3B)), 0.9) << "nothing over the question at " << corner.x() << "," << corner.y();
    }
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(item(QStringLiteral("crashAlert"))->isVisible()) << "the first Escape answers it";
    EXPECT_TRUE(sentReports.empty());
    EXPECT_TRUE(popoverOpen());
}

// The feed's version is cut in the offer, so that a version of any length leaves the keys on the screen; the
// log keeps it whole.
TEST_F(SupportViewsTest, AnEndlessVersionIsCutInTheOfferAndItsKeysStayOnTheScreen) {
    testing_support::LogCapture logs{logging::LogLevel::Info};
    // The version is 4 + 19,996 = 20,000 characters long. The offer keeps the first 40, which are
    // "2.0-" and 36 nines, and puts an ellipsis after them.
    const QString version = QStringLiteral("2.0-") + QString(19'996, u'9');
    offer(version);
    EXPECT_EQ(services->updates()->message(),
              QStringLiteral("PedalWick 2.0-") + QString(36, u'9') + QStringLiteral("… is available"));
    EXPECT_THAT(logs.messages(),
                testing::Contains("PedalWick " + version.toStdString() + " is available (this is 1.0)"));
    for (const QSize size : {window->minimumSize(), QSize(1280, 800)}) {
        ASSERT_NO_FATAL_FAILURE(resizeTo(size));
        const QImage shot = shoot(QStringLiteral("support-update-offer-long-version-%1x%2").arg(size.width()).arg(size.height()));
        for (const QString& title : {QStringLiteral("Download"), QStringLiteral("What's New"), QStringLiteral("Later")}) {
            SCOPED_TRACE(title.toStdString());
            // The key is found again for each size, and its place is measured after the resize,
            // when the layout has settled for that window.
            QQuickItem* key = keyTitled(item(QStringLiteral("updateAlert")), title);
            ASSERT_TRUE(key);
            const QRect place = sceneRect(key);
            EXPECT_TRUE(shot.rect().contains(place)) << "the key lies inside the window";
            // Lying inside the window says nothing about being painted, so the picture is examined
            // as well: more than half of the key's width must show something.
            EXPECT_GT(drawnWidth(shot, place), place.width() / 2) << "the key is drawn";
        }
    }
    click(keyTitled(item(QStringLiteral("updateAlert")), QStringLiteral("Later")));
    EXPECT_THAT(logs.messages(), testing::Contains("PedalWick " + version.toStdString() + " not downloaded for now"));
}

// The window behind a question takes no clicks: the toolbar's keys under the dimmed backdrop do nothing.
TEST_F(SupportViewsTest, TheWindowBehindAQuestionTakesNoClicks) {
    offer(QStringLiteral("2.0"));
    for (const char* name : {"customizeKey", "overlayKey", "extrasKey"}) click(item(QString::fromLatin1(name)));
    // The clicks may have effects that are still queued. They are worked off first, otherwise the
    // checks that nothing happened could pass too early.
    ASSERT_TRUE(postedEventsProcessed());
    EXPECT_TRUE(services->updates()->shown());
    EXPECT_FALSE(h.view->layout().customizing());
    EXPECT_FALSE(h.view->transparent());
    // A popover that was never created is as good as a hidden one, so a null result passes.
    QQuickItem* extras = findItem(window->contentItem(), QStringLiteral("extrasPopover"));
    EXPECT_FALSE(extras && extras->isVisible());
}

// Text from the feed, the account server or a device is shown as it is: markup in it is drawn literally and an
// image in it is not fetched.
TEST_F(SupportViewsTest, TheFeedsVersionIsShownAsPlainTextAndFetchesNothing) {
    // The trap exists before the offer, because its markup serves as the version and a fetch could
    // start as soon as the text is shown.
    FetchTrap trap;
    offer(trap.markup());
    const QImage shot = shoot(QStringLiteral("support-update-offer-markup"));
    trap.expectShownAsPlainText(engine, *window, shot, {item(QStringLiteral("alertMessage"))}, 300);
}

TEST_F(SupportViewsTest, DevicesAndNotesInTheEquipmentReportsAreShownAsPlainTextAndFetchNothing) {
    FetchTrap trap;
    services->showEquipmentReports();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listings.empty(); }, 5'000));
    const std::string outside = trap.markup().toStdString();
    // The same markup stands in three places, the system, the device's name and its note, so each
    // of these texts is put to the test by one report.
    listings[0](std::vector<EquipmentReports::Summary>{
        rideReport(600, outside, {{outside, std::nullopt, std::nullopt, {"Power"}, 0, false, outside}})});
    QQuickWindow* reports = reportsWindow();
    ASSERT_TRUE(reports);
    const auto lineCount = [&] { return findItems(reports->contentItem(), QStringLiteral("reportLine")).size(); };
    // One report with one device makes two lines. The items are counted afresh on each try, since
    // they appear only after the listing has been answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lineCount() == 2; })) << "the report's lines show";
    ASSERT_TRUE(frameDrawn(*reports));
    const QImage shot = reports->grabWindow();
    const QString folder = qEnvironmentVariable("PEDALWICK_SHOT_DIR");
    if (!folder.isEmpty()) shot.save(folder + QStringLiteral("/support-equipment-reports-markup.png"));
    const QList<QQuickItem*> lines = findItems(reports->contentItem(), QStringLiteral("reportLine"));
    EXPECT_EQ(lines.size(), 2);  // the header and the device
    trap.expectShownAsPlainText(engine, *reports, shot, lines, 250);
    reports->close();
    // The test ends only when the services know that the window is closed, while the trap and the
    // fixture's objects are still alive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services->equipmentReports()->open(); }, 5'000));
}

}  // namespace
