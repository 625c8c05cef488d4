/*
 * Takes crash reports and equipment reports through a signed-in account to the service peer and
 * checks both what arrives there and what comes back. One test lets a helper process crash for
 * real, has a reporter find the file it left, and reads the resulting post from the peer's list of
 * requests. The other sets up the peer's answers and follows them into a decoded list or an error
 * text. Both build the support calls from a signed-in store, so the store has to exist first.
 * Answers arrive asynchronously, and each check of a result waits for its answer.
 */
#include "account_fixture.hpp"

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "Account/AccountTexts.hpp"
#include "SupportServices/CrashReporter.hpp"
#include "SupportServices/SupportAccount.hpp"
#include "../SupportServices/crash_helper.hpp"

namespace {

class SupportAccountTest : public AccountFixture {};

// A program crashes; the next launch finds its report, asks, and "Send Report" posts it with the note and the
// tail of the session log that ended with the crash.
TEST_F(SupportAccountTest, ACrashLeavesAReportThatTheNextLaunchOffersAndSends) {
    // The crashing process and the reporter are given this same folder, which is how the report
    // passes from one to the other.
    const QString logs = folder.filePath(QStringLiteral("logs"));
    QDir().mkpath(logs);
    const QString crashedSession = QDir(logs).filePath(QStringLiteral("session-2026-02-03_07-00-00.log"));
    {
        // The enclosing block closes the file, and with that flushes it, before anything else
        // reads the log.
        QFile file(crashedSession);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("2026-02-03T07:00:00.000Z INFO  [app] started\n2026-02-03T07:00:01.000Z INFO  [ble] connecting\n");
    }
    // The launch before the crash had checked already.
    settings.set(CrashReporter::checkedAtKey, QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs));
    // The crash falls after the stored check time, which lies 60 s back, so its report is newer
    // than the last check.
    const CrashRun run = crashOnPurpose(logs);
    ASSERT_EQ(run.exit, QProcess::CrashExit);
    ASSERT_FALSE(run.reportPath.isEmpty());

    auto store = signedInStore();
    const SupportAccount support = supportAccount(*store);
    // The crash is stamped in real time, so this launch is set 5 s after it.
    ManualClock now(QDateTime::currentDateTimeUtc().addSecs(5));
    CrashReporter reporter(settings, now,
                           {logs, [&] { return std::optional<QString>(crashedSession); }, QStringLiteral("1.2.0"),
                            QStringLiteral("57"), QStringLiteral("Test OS"), QStringLiteral("pedalwick.app")},
                           support.sendCrashReport);
    reporter.checkAtLaunch();
    ASSERT_TRUE(reporter.asking());
    EXPECT_EQ(reporter.reportName(), QFileInfo(run.reportPath).fileName());
    reporter.answer(true, QStringLiteral("riding an ERG plan"));

    // Stays empty until the post has arrived; the sign-in's own requests are in the same list,
    // hence the check of the path.
    QJsonObject posted;
    ASSERT_TRUE(spinUntil([&] {
        for (const QJsonValue& request : peer.requests()) {
            const QJsonObject r = request.toObject();
            if (r[QStringLiteral("path")].toString() == QStringLiteral("/api/crash-reports")) posted = r;
        }
        return !posted.isEmpty();
    }));
    EXPECT_EQ(posted[QStringLiteral("method")].toString(), QStringLiteral("POST"));
    // Only the scheme is compared, as the token is issued during the run.
    EXPECT_TRUE(posted[QStringLiteral("headers")].toObject()[QStringLiteral("authorization")].toString().startsWith(
        QStringLiteral("Bearer ")));
    // The peer keeps the body as text inside its own JSON, so it has to be parsed a second time.
    const QJsonObject body = QJsonDocument::fromJson(posted[QStringLiteral("body")].toString().toUtf8()).object();
    EXPECT_EQ(body[QStringLiteral("report")].toString(), QString::fromUtf8(run.report));
    EXPECT_TRUE(body[QStringLiteral("report")].toString().contains(QStringLiteral("Signal: 11 (SIGSEGV)")));
    EXPECT_EQ(body[QStringLiteral("note")].toString(), QStringLiteral("riding an ERG plan"));
    // Only the end is compared: the log is sent as a tail, and its last line is the one nearest
    // the crash.
    EXPECT_TRUE(body[QStringLiteral("log")].toString().endsWith(QStringLiteral("[ble] connecting\n")));
    EXPECT_EQ(body[QStringLiteral("build")].toString(), QStringLiteral("57"));
}

TEST_F(SupportAccountTest, TheReportsListComesFromTheAccountAndAFailureKeepsItsDescription) {
    const QJsonObject report{{QStringLiteral("workoutId"), QStringLiteral("w1")}, {QStringLiteral("workoutKind"), QStringLiteral("ride")},
                             {QStringLiteral("workoutSeconds"), 3599}, {QStringLiteral("appVersion"), QStringLiteral("1.2.0")},
                             {QStringLiteral("os"), QStringLiteral("Test OS")}, {QStringLiteral("createdAt"), QStringLiteral("2026-03-07T18:45:02Z")},
                             {QStringLiteral("devices"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Trainer")},
                                                                                {QStringLiteral("roles"), QJsonArray{QStringLiteral("Power")}},
                                                                                {QStringLiteral("drops"), 0}}}}};
    peer.configure({{QStringLiteral("equipment_reports"), QJsonArray{report}}});
    auto store = signedInStore();
    auto list = await<EquipmentReports::Listing>(supportAccount(*store).equipmentReports, Err{QStringLiteral("no answer")});
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().workout_seconds, 3599);

    // A report missing a required key fails the whole listing with the decoding error's description.
    QJsonObject broken = report;
    // Changes the copy alone. With the intact report at index 0 and this one at index 1, the error
    // has to name reports[1].
    broken.remove(QStringLiteral("workoutId"));
    peer.configure({{QStringLiteral("equipment_reports"), QJsonArray{report, broken}}});
    list = await<EquipmentReports::Listing>(supportAccount(*store).equipmentReports, Err{QStringLiteral("no answer")});
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error(), AccountTexts::unreadableAnswer(QStringLiteral("reports[1].workoutId is missing")));

    // A refused crash report comes back as the refusal's text.
    peer.script({{"method", "POST"}, {"path", "/api/crash-reports"}, {"status", 503},
                 {"json", QJsonObject{{"message", "Try later"}}}});
    // The outer optional tells whether the callback has run, the inner one carries the error. A
    // success would leave the inner one empty, which value_or turns into an empty text, and the
    // comparison below would fail.
    std::optional<std::optional<QString>> outcome;
    supportAccount(*store).sendCrashReport("{}", [&](std::optional<QString> error) { outcome = error; });
    ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->value_or(QString()), QStringLiteral("Try later"));
}

}  // namespace
