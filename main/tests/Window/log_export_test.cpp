// Exporting the session log: a copy where the user chooses, never a move, and the outcome in the log.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "SessionLog/SessionLog.hpp"
#include "Support/Clock.hpp"
#include "Support/SaveDialogAnswer.hpp"
#include "Window/LogExport.hpp"
#include "support/barrier.hpp"
#include "support/file_size_limit.hpp"
#include "support/find_item.hpp"
#include "support/qml_window_fixture.hpp"
#include "window_harness.hpp"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct LogExportTest : ::testing::Test {
    QTemporaryDir root;
    ManualClock clock{QDateTime(QDate(2026, 2, 3), QTime(7, 5, 9), Qt::LocalTime)};
    std::unique_ptr<SessionLog> log;
    std::unique_ptr<LogExport> exporter;

    void SetUp() override {
        log = std::make_unique<SessionLog>(root.filePath(QStringLiteral("logs")), clock, nullptr);
        log->start();
        log->info("app", QStringLiteral("before the export"));
        exporter = std::make_unique<LogExport>(*log);
    }
    QString sessionText() {
        log->waitUntilWritten();
        return QString::fromUtf8(readAll(log->filePath()));
    }
};

// The dialog starts on the desktop when there is one, else in the documents folder, else at home; it is
// worked out at each opening.
TEST_F(LogExportTest, ProposesTheSessionsOwnNameInTheFirstFolderThatExists) {
    EXPECT_EQ(exporter->proposedName(), QStringLiteral("session-2026-02-03_07-05-09.log"));
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));  // no user-dirs.dirs

    EXPECT_EQ(exporter->startFolder(), QUrl::fromLocalFile(home));
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(exporter->startFolder(), QUrl::fromLocalFile(home + QStringLiteral("/Documents")));
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Desktop")));
    EXPECT_EQ(exporter->startFolder(), QUrl::fromLocalFile(home + QStringLiteral("/Desktop")));

    qputenv("HOME", previousHome);
    qputenv("XDG_CONFIG_HOME", previousConfig);
}

TEST_F(LogExportTest, CopiesTheSessionAndKeepsWritingTheOriginal) {
    const QString target = root.filePath(QStringLiteral("copy.log"));
    QFile::remove(target);
    {
        QFile old(target);  // an earlier file there is replaced
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content that is longer than nothing\n");
    }
    ASSERT_TRUE(exporter->exportTo(QUrl::fromLocalFile(target)));
    const QString copy = QString::fromUtf8(readAll(target));
    EXPECT_TRUE(copy.contains(QStringLiteral("[app] before the export")));
    EXPECT_FALSE(copy.contains(QStringLiteral("old content")));
    const QString original = sessionText();
    EXPECT_TRUE(original.startsWith(copy)) << "the session file is still there, grown only";
    EXPECT_TRUE(original.endsWith(QStringLiteral(" INFO  [log] Exported to ") + target + u'\n'));
}

TEST_F(LogExportTest, ExportingOntoTheLiveSessionFileLeavesItWhole) {
    const QString live = log->filePath();
    const QString before = sessionText();
    ASSERT_TRUE(exporter->exportTo(QUrl::fromLocalFile(live)));
    const QString after = sessionText();
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.endsWith(QStringLiteral("[log] Exported to ") + live + u'\n'));
    log->info("app", QStringLiteral("still writing"));
    EXPECT_TRUE(sessionText().endsWith(QStringLiteral("[app] still writing\n")));
}

// A failure is logged and also shown: "Couldn't export the log" with the error's description, until dismissed.
TEST_F(LogExportTest, AFailureIsLoggedAndShownUntilDismissed) {
    QSignalSpy shown(exporter.get(), &LogExport::failureChanged);
    const QString target = root.filePath(QStringLiteral("missing/folder/copy.log"));
    EXPECT_FALSE(exporter->exportTo(QUrl::fromLocalFile(target)));
    EXPECT_FALSE(QFile::exists(target));
    const QString text = sessionText();
    const QString logged = QStringLiteral(" ERROR [log] Export to ") + target + QStringLiteral(" failed: ");
    ASSERT_TRUE(text.contains(logged));
    EXPECT_TRUE(text.contains(QStringLiteral("[app] before the export")));
    EXPECT_EQ(exporter->failureMessage(), QStringLiteral("Couldn't export the log"));
    EXPECT_FALSE(exporter->failure().isEmpty());
    EXPECT_TRUE(text.contains(logged + exporter->failure() + u'\n')) << "the alert shows the logged description";
    EXPECT_EQ(shown.count(), 1);
    exporter->dismissFailure();
    EXPECT_EQ(exporter->failure(), QString());
    EXPECT_EQ(shown.count(), 2);
    // A later success shows nothing.
    EXPECT_TRUE(exporter->exportTo(QUrl::fromLocalFile(root.filePath(QStringLiteral("copy.log")))));
    EXPECT_EQ(exporter->failure(), QString());
}

// The disk fills during the export: the earlier file stays, the alert says why, and nothing says exported. (The
// full disk takes the log's own error line with it.)
TEST_F(LogExportTest, AnExportOnAFullDiskIsAFailure) {
    for (int i = 0; i < 40; ++i) log->info("app", QStringLiteral("line %1 of the session").arg(i));
    log->waitUntilWritten();
    const QString target = root.filePath(QStringLiteral("copy.log"));
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier copy\n");
    }
    bool exported = true;
    {
        const testing_support::FileSizeLimit full(1000);  // less than the session file
        exported = exporter->exportTo(QUrl::fromLocalFile(target));
        log->waitUntilWritten();
    }
    EXPECT_FALSE(exported);
    EXPECT_EQ(exporter->failure(), QStringLiteral("File too large"));
    EXPECT_EQ(readAll(target), QByteArray("an earlier copy\n"));
    EXPECT_FALSE(sessionText().contains(QStringLiteral("Exported to")));
}

// What the save dialog answers: a file address; a typed name joined to the folder without a scheme; a full
// path typed into the name field, which is taken as typed.
TEST(LogExportChoice, TheDialogsAnswerBecomesThePathTheUserMeant) {
    struct Case {
        QUrl chosen;
        std::optional<QString> path;
    };
    const Case cases[] = {
        {QUrl::fromLocalFile(QStringLiteral("/home/rider/Desktop/session.log")), QStringLiteral("/home/rider/Desktop/session.log")},
        {QUrl(QStringLiteral("/home/rider/Documents/copy.log")), QStringLiteral("/home/rider/Documents/copy.log")},
        {QUrl(QStringLiteral("/home/rider/Documents//tmp/logs/x.log")), QStringLiteral("/tmp/logs/x.log")},
        {QUrl::fromLocalFile(QStringLiteral("/home/rider/Documents//srv//x.log")), QStringLiteral("/srv/x.log")},
        {QUrl(QStringLiteral("https://example.invalid/log")), std::nullopt},
        {QUrl(QStringLiteral("relative/x.log")), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(chosenSavePath(c.chosen), c.path) << c.chosen.toString().toStdString();
}

TEST_F(LogExportTest, ANonLocalAddressIsRefused) {
    EXPECT_FALSE(exporter->exportTo(QUrl(QStringLiteral("https://example.invalid/log"))));
    EXPECT_TRUE(sessionText().contains(QStringLiteral("failed: not a local file")));
    EXPECT_EQ(exporter->failure(), QStringLiteral("not a local file"));
}

// The Log key on the real main window, in a home folder without a Desktop folder: the save dialog starts in
// the documents folder with the session's name and a Save key; a path typed in full is used as typed; a failed
// export shows its alert. Screenshots go to PEDALWICK_SHOT_DIR when it is set.
struct LogExportWindowTest : QmlWindowTest {
    QTemporaryDir place;
    QString home = place.filePath(QStringLiteral("home"));
    QByteArray previousHome = qgetenv("HOME");
    QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    WindowHarness h;

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(place.filePath(QStringLiteral("config"))));
        showModuleFile(QStringLiteral("Main.qml"),
                       {{"view", QVariant::fromValue(h.view.get())}, {"help", QVariant::fromValue(&h.help)}});
    }
    void TearDown() override {
        QmlWindowTest::TearDown();
        qputenv("HOME", previousHome);
        qputenv("XDG_CONFIG_HOME", previousConfig);
    }
    QObject* dialog() {
        for (QObject* object : window->findChildren<QObject*>()) {
            if (QByteArrayView(object->metaObject()->className()) == "QQuickFileDialog") return object;
        }
        return nullptr;
    }
    QQuickItem* find(const std::function<bool(QQuickItem*)>& match, QQuickItem* root = nullptr) {
        if (!root) root = window->contentItem();
        if (match(root)) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = find(match, child)) return found;
        }
        return nullptr;
    }
    static bool shown(QQuickItem* i) {
        for (; i; i = i->parentItem()) {
            if (!i->isVisible()) return false;
        }
        return true;
    }
    // Opens the dialog with the Log key; answers its Save key.
    QQuickItem* openDialog() {
        click(item(QStringLiteral("logKey")));
        QQuickItem* save = nullptr;
        const bool open = QTest::qWaitFor([&] {
            save = find([](QQuickItem* i) {
                return i->inherits("QQuickAbstractButton") && i->property("text").toString() == QStringLiteral("Save") &&
                       shown(i);
            });
            return save != nullptr;
        }, 3000);
        EXPECT_TRUE(open);
        EXPECT_TRUE(frameDrawn(*window)) << "the dialog laid out, its keys where they are clicked";
        return save;
    }
    void typeFileName(const QString& path) {
        QQuickItem* field = findItem(window->contentItem(), QStringLiteral("fileNameTextField"));
        ASSERT_TRUE(field && shown(field));
        click(field);
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        for (const char c : path.toLatin1()) QTest::keyClick(window.get(), c);
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->property("text").toString() == path; }))
            << field->property("text").toString().toStdString();
    }
};

TEST_F(LogExportWindowTest, SavesInTheDocumentsFolderWithoutADesktopAndShowsAFailure) {
    ASSERT_FALSE(QFileInfo::exists(home + QStringLiteral("/Desktop")));
    const QString name = h.view->logExport()->proposedName();

    QQuickItem* save = openDialog();
    ASSERT_TRUE(save);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(home + QStringLiteral("/Documents")));
    shoot(QStringLiteral("log-export-dialog"));
    click(save);
    const QString saved = home + QStringLiteral("/Documents/") + name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(saved); }, 3000)) << saved.toStdString();
    EXPECT_EQ(h.view->logExport()->failure(), QString());

    // A full path typed in the name field is used as typed.
    const QString typed = place.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(typed));
    save = openDialog();
    ASSERT_TRUE(save);
    typeFileName(typed + QStringLiteral("/typed.log"));
    click(save);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(typed + QStringLiteral("/typed.log")); }, 3000))
        << (h.log.waitUntilWritten(), readAll(h.log.filePath()).toStdString());

    // Into a folder that does not exist: the export fails and says so.
    save = openDialog();
    ASSERT_TRUE(save);
    typeFileName(place.filePath(QStringLiteral("missing/copy.log")));
    click(save);
    QQuickItem* alert = item(QStringLiteral("exportAlert"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->isVisible(); }, 3000));
    EXPECT_EQ(alert->property("message").toString(), QStringLiteral("Couldn't export the log"));
    EXPECT_EQ(alert->property("informativeText").toString(), h.view->logExport()->failure());
    EXPECT_FALSE(h.view->logExport()->failure().isEmpty());
    shoot(QStringLiteral("log-export-failed"));
    QQuickItem* ok = find([](QQuickItem* i) { return i->property("title").toString() == QStringLiteral("OK") && shown(i); });
    ASSERT_TRUE(ok);
    click(ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alert->isVisible(); })) << "OK closes the alert";
    EXPECT_FALSE(alert->isVisible());
}

}  // namespace
