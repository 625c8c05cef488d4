/*
 * Checks how a feedback mail is written and handed over. The text tests call the static functions;
 * the others call compose on an object whose surroundings are replaced: a shell script in place of
 * the mail helper, a lambda that writes the log, another that records the addresses to open, and a
 * manual clock and scheduler. Compose copies the log and tries the helper first. If there is none
 * or it fails, the log goes to the save folder, that folder is opened and a mailto address
 * follows. The helper is a real process, so those tests run the event loop until its outcome
 * shows.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QUrlQuery>

#include "Support/Clock.hpp"
#include "Support/Scheduler.hpp"
#include "SupportServices/Feedback.hpp"
#include "support/http_peer.hpp"
#include "support/log_capture.hpp"

namespace {

// Shared by the expected texts and by the objects under test, so both sides name the same version
// and system.
const Feedback::About about{QStringLiteral("feedback@pedalwick.app"), QStringLiteral("1.2.0"), QStringLiteral("57"),
                            QStringLiteral("Debian GNU/Linux 12 (bookworm), Linux 6.1.0")};

TEST(FeedbackText, TheBodyEndsWithTheBuildTheSystemAndTheConnectedDevices) {
    const QString start = QStringLiteral("What happened, or what would you like to see?\n\n\n\n\u2014\u2014\nPedalWick ");
    EXPECT_EQ(Feedback::body(about, {}),
              start + QStringLiteral("1.2.0 (57) \u00b7 Debian GNU/Linux 12 (bookworm), Linux 6.1.0\nConnected: nothing"));
    // Works on a copy, since about is shared by the other tests. A cleared build number shows as a
    // question mark.
    Feedback::About unnumbered = about;
    unnumbered.build.clear();
    EXPECT_TRUE(Feedback::body(unnumbered, {QStringLiteral("A"), QStringLiteral("B")})
                    .endsWith(QStringLiteral("1.2.0 (?) \u00b7 Debian GNU/Linux 12 (bookworm), Linux 6.1.0\nConnected: A, B")));
    // The time in the name has no colons: 18:45:02 becomes 184502.
    EXPECT_EQ(Feedback::logFileName(QDateTime(QDate(2025, 3, 7), QTime(18, 45, 2))),
              QStringLiteral("PedalWick log 2025-03-07T184502.log"));
}

TEST(FeedbackText, TheMailtoAddressCarriesEveryCharacterOfSubjectAndBody) {
    // Holds the characters that mean something in a query: & and = separate items, # starts the
    // fragment, % starts an escape, and + may be read as a space.
    const QString body = QStringLiteral("a&b=c+d #e %f ?g\nline two \u00e9\u2014");
    const QUrl url = Feedback::mailtoUrl(QStringLiteral("feedback@pedalwick.app"), Feedback::subject, body);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("feedback@pedalwick.app"));
    const QString encoded = QString::fromLatin1(url.toEncoded());
    EXPECT_TRUE(encoded.contains(QStringLiteral("subject=PedalWick%20feedback"))) << encoded.toStdString();
    // QUrl leaves a plus sign in a query alone, so it has to be escaped explicitly; some mail
    // applications would otherwise show "c d".
    EXPECT_TRUE(encoded.contains(QStringLiteral("c%2Bd"))) << encoded.toStdString();
    EXPECT_FALSE(encoded.contains(u'\n'));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    // Subject and body, and no more: the & and = inside the body did not split it into further
    // items.
    EXPECT_EQ(query.queryItems().size(), 2);
}

// A stand-in for xdg-email: writes its arguments (one per NUL-ended record) beside itself, copies the attached
// file as the mail application would read it, and exits with the code in the file "code".
class FeedbackTest : public ::testing::Test {
protected:
    // Writes the script anew for each test. Without a file "code" beside it the script exits with
    // 0, so the helper succeeds unless exitWith was called.
    FeedbackTest() {
        QDir().mkpath(desktop());
        helper = folder.filePath(QStringLiteral("xdg-email"));
        QFile script(helper);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "printf '%s\\0' \"$@\" > \"$here/arguments\"\n"
                     "while [ $# -gt 0 ]; do if [ \"$1\" = --attach ]; then cp \"$2\" \"$here/attached\"; fi; shift; done\n"
                     "exit $(cat \"$here/code\" 2>/dev/null || echo 0)\n");
        // Closing writes the buffered text out; Linux also refuses to run a file that is still
        // open for writing.
        script.close();
        // The script can be started as a program only with the owner's execute permission.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString desktop() const { return folder.filePath(QStringLiteral("home/Desktop")); }
    QString privateFolder() const { return folder.filePath(QStringLiteral("cache/pedalwick/feedback")); }

    // The callbacks read the fixture's fields when they are called, not when the object is built,
    // so a test may change exportFails, saveFolder or opens afterwards.
    std::unique_ptr<Feedback> feedback(QString mailHelper) {
        return std::make_unique<Feedback>(
            Feedback::Services{clock, scheduler,
                               [this](const QString& to) -> std::optional<QString> {
                                   if (exportFails) return QStringLiteral("disk full");
                                   QFile file(to);
                                   if (!file.open(QIODevice::WriteOnly)) return file.errorString();
                                   file.write("session log\n");
                                   return std::nullopt;
                               },
                               std::move(mailHelper), privateFolder(), [this] { return saveFolder; }, desktop(),
                               [this](const QUrl& url, Opened done) {
                                   // The address is recorded even when opening is set to fail, so
                                   // the attempts can be counted.
                                   opened.push_back(url);
                                   done(opens);
                               }},
            about);
    }
    // Sets the exit code for later runs of the script; it stays in force for the rest of the test.
    void exitWith(int code) {
        QFile file(folder.filePath(QStringLiteral("code")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(code));
    }
    QStringList helperArguments() {
        QFile file(folder.filePath(QStringLiteral("arguments")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        // Each argument ends in NUL, so "a\0b\0" splits into "a", "b" and an empty piece;
        // removeLast drops that last one. NUL is used because the mail body contains line breaks
        // itself.
        QStringList arguments = QString::fromUtf8(file.readAll()).split(QChar(0));
        arguments.removeLast();
        return arguments;
    }
    // The clock's 3 February 2026, 07:05:09, in the form logFileName gives it; both have to change
    // together.
    QString logName() const { return QStringLiteral("PedalWick log 2026-02-03T070509.log"); }

    QTemporaryDir folder;
    QString helper;
    ManualClock clock{QDateTime(QDate(2026, 2, 3), QTime(7, 5, 9))};
    ManualScheduler scheduler{clock};
    // desktop() reads folder, so this field has to be declared after it.
    QString saveFolder = desktop();
    bool exportFails = false;
    std::vector<QUrl> opened;
    bool opens = true;  // the desktop opens what it is asked to
    testing_support::LogCapture logs{logging::LogLevel::Info};
};

TEST_F(FeedbackTest, TheMailHelperGetsAnArgumentListWithTheLogCopyFromAPrivateFolder) {
    auto mail = feedback(helper);
    // Device names come from outside the program. These would run commands if a shell parsed them;
    // as entries of an argument list they must arrive unchanged.
    mail->compose({QStringLiteral("KICKR \"$(touch pwned)\""), QStringLiteral("HRM; rm -rf ~")});
    // The log message marks the end of the run: the script has exited by then, and its files can
    // be read.
    ASSERT_TRUE(spinUntil([&] { return !logs.messages().empty(); }));
    const QString copy = QDir(privateFolder()).filePath(logName());
    EXPECT_EQ(helperArguments(),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("PedalWick feedback"),
                           QStringLiteral("--body"),
                           Feedback::body(about, {QStringLiteral("KICKR \"$(touch pwned)\""), QStringLiteral("HRM; rm -rf ~")}),
                           QStringLiteral("--attach"), copy, QStringLiteral("feedback@pedalwick.app")}));
    QFile attached(folder.filePath(QStringLiteral("attached")));
    ASSERT_TRUE(attached.open(QIODevice::ReadOnly));
    // The script copied the attachment while it ran, so this shows that the log was complete
    // before the helper started.
    EXPECT_EQ(attached.readAll(), QByteArray("session log\n"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Masking with the six group and other bits must leave nothing: the folder is open to its
    // owner alone.
    EXPECT_EQ(QFileInfo(privateFolder()).permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(privateFolder()).permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(desktop()).filePath(logName())));  // nothing copied for the user
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"Opened a feedback email with the log attached"});

    // Composing again in the same second replaces the older copy.
    logs.clear();
    // The clock has not moved, so the second copy gets the same name, and one file is left in the
    // folder instead of two.
    mail->compose({});
    ASSERT_TRUE(spinUntil([&] { return !logs.messages().empty(); }));
    EXPECT_EQ(QDir(privateFolder()).entryList(QDir::Files), QStringList{logName()});
}

TEST_F(FeedbackTest, WithoutAWorkingHelperTheLogGoesToTheSaveFolderAndAMailtoAddressOpens) {
    struct Case {
        QString helper;  // the stand-in failing, or no helper at all
        QString folder;
        QString hint;
        std::string logged;
    };
    // Makes the script report failure. It matters to the first case; the second has no helper to
    // run.
    exitWith(3);
    const QString documents = folder.filePath(QStringLiteral("home/Documents"));
    QDir().mkpath(documents);
    const Case cases[] = {
        {helper, desktop(), QStringLiteral(" from your Desktop."),
         "Opened a feedback email without an attachment; the log is on the Desktop"},
        {QString(), documents, QStringLiteral(" from ") + documents + u'.',
         "Opened a feedback email without an attachment; the log is in " + documents.toStdString()},
    };
    for (const Case& c : cases) {
        // Read through the callback when the log is placed, so it has to be set before compose.
        saveFolder = c.folder;
        opened.clear();
        logs.clear();
        // An older file of the same name there is replaced.
        {
            // The inner block closes this file, and so writes it out, before compose replaces it.
            QFile older(QDir(c.folder).filePath(logName()));
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("older");
        }
        auto mail = feedback(c.helper);
        mail->compose({QStringLiteral("A")});
        // Two addresses are expected: the folder first, so that the user sees the file to attach,
        // then the mail.
        ASSERT_TRUE(spinUntil([&] { return opened.size() == 2; })) << c.logged;
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(c.folder));
        QFile placed(QDir(c.folder).filePath(logName()));
        ASSERT_TRUE(placed.open(QIODevice::ReadOnly));
        EXPECT_EQ(placed.readAll(), QByteArray("session log\n"));
        const QUrlQuery query(opened[1]);
        EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("PedalWick feedback"));
        // The usual body, followed by a request to attach the log by name. The Desktop is called
        // by its name, another folder by its full path.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                  Feedback::body(about, {QStringLiteral("A")}) + QStringLiteral("\n\nPlease attach \"") + logName() +
                      u'"' + c.hint);
        EXPECT_EQ(logs.messages(), std::vector<std::string>{c.logged});
    }
}

TEST_F(FeedbackTest, AFailedLogCopyIsLoggedAndTheMailGoesWithoutALogOrAnAttachHint) {
    exportFails = true;
    auto mail = feedback(QString());
    mail->compose({});
    // One address, the mail: with no log copied there is no folder to show. Without a helper
    // compose finishes before it returns, so no waiting is needed here.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), Feedback::body(about, {}));
    EXPECT_EQ(logs.messages(), (std::vector<std::string>{"Copying the log failed: disk full",
                                                         "Opened a feedback email without an attachment"}));
}

TEST_F(FeedbackTest, AMailAddressTheDesktopCannotOpenIsAnAlert) {
    opens = false;
    auto mail = feedback(QString());
    QSignalSpy changes(mail.get(), &Feedback::alertChanged);
    mail->compose({});
    // Neither the folder nor the mail could be opened, yet there is one alert. It names the mailto
    // address without its subject and body.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(mail->alert(), QStringLiteral("Could not open mailto:feedback@pedalwick.app"));
    EXPECT_EQ(changes.size(), 1);
    mail->dismissAlert();
    EXPECT_EQ(mail->alert(), QString());

    opens = true;
    mail->compose({});
    // The alert was dismissed above; this shows that a mail that does open raises no new one.
    EXPECT_EQ(mail->alert(), QString());
}

TEST_F(FeedbackTest, AHelperThatKeepsRunningCountsAsOpenedAfterItsPatienceRunsOut) {
    // Replaces the script's text; the file keeps the execute permission it got in the constructor.
    QFile script(helper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // With exec the sleep takes the place of the shell, so the helper is one process and not a
    // shell with a child.
    script.write("#!/bin/sh\nexec sleep 30\n");
    script.close();
    auto mail = feedback(helper);
    mail->compose({});
    // The condition cannot come true, so the event loop runs for the full limit and shows that a
    // helper still running is not yet reported.
    spinUntil([] { return false; }, 300);
    EXPECT_TRUE(logs.messages().empty());
    // The patience runs on the manual scheduler, so the test passes it at once although the script
    // sleeps for 30 real seconds.
    scheduler.advance(Feedback::helperPatienceSeconds);
    EXPECT_EQ(logs.messages(), std::vector<std::string>{"Opened a feedback email with the log attached"});
    // Counting as opened means that the mailto address is not tried as well; the user would get
    // two mails.
    EXPECT_TRUE(opened.empty());
}

}  // namespace
