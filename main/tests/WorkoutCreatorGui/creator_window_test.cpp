// The workout creator's window on the test display, driven as a user drives it: typing into a step keeps the
// field's focus and caret while the profile follows, Ctrl+S saves into the library that the workout popover
// lists. With PEDALWICK_SHOT_DIR set, the pictures are saved there to look at.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QTemporaryDir>
#include <QTest>

#include "Popovers/PlanSection.hpp"
#include "Popovers/popover_fakes.hpp"
#include "Support/Settings.hpp"
#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorWindow.hpp"
#include "support/find_item.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

struct CreatorWindowTest : QmlWindowTest {
    void open(QSize size = {1280, 800}) {
        creator.show();
        showModuleFile(QStringLiteral("WorkoutCreatorWindow.qml"),
                       {{QStringLiteral("controller"), QVariant::fromValue(&creator)}});
        ASSERT_TRUE(window);
        window->resize(size);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::qWait(30);
    }
    CreatorModel& model() { return *creator.model(); }
    QString text(const QString& name) { return item(name)->property("text").toString(); }

    QTemporaryDir folder;
    FakeControls controls;
    StartConfirmation confirmation{controls, nullptr};
    CreatorWindow creator{controls, confirmation, [this] { return folder.path(); }};
};

TEST(CreatorWindowFrame, SitsSixPercentInFromTheAvailableArea) {
    const QRectF frame = CreatorWindow::frameFor(QRectF(0, 25, 1440, 875));
    EXPECT_DOUBLE_EQ(frame.x(), 86.4);
    EXPECT_DOUBLE_EQ(frame.y(), 77.5);
    EXPECT_DOUBLE_EQ(frame.width(), 1267.2);
    EXPECT_DOUBLE_EQ(frame.height(), 770);
    EXPECT_EQ(CreatorWindow::frameFor(std::nullopt), QRectF(76.8, 48, 1126.4, 704));
}

TEST_F(CreatorWindowTest, ShowingAgainKeepsTheOneCreatorAndLoadsARequestedFile) {
    open();
    CreatorModel* first = creator.model();
    model().setName(QStringLiteral("Edited"));
    creator.show();
    EXPECT_EQ(creator.model(), first);
    EXPECT_EQ(model().name(), QStringLiteral("Edited"));
    EXPECT_EQ(window->minimumSize(), QSize(820, 560));

    QFile plan(folder.filePath(QStringLiteral("Tempo.json")));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
    plan.write(R"({"version": 1, "name": "Tempo", "sport": "bike", "steps": [{"seconds": 600, "watts": 200}]})");
    plan.close();
    creator.show(plan.fileName());
    EXPECT_EQ(model().name(), QStringLiteral("Tempo"));
    EXPECT_EQ(text(QStringLiteral("footerMessage")), QStringLiteral("OPENED TEMPO.JSON"));

    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !creator.isOpen(); }));
    creator.show();
    EXPECT_EQ(model().name(), QStringLiteral("New workout"));
}

TEST_F(CreatorWindowTest, TypingIntoAStepKeepsFocusAndCaretAndCtrlSSaves) {
    open();
    shoot(QStringLiteral("creator-bike-template"));
    EXPECT_EQ(text(QStringLiteral("summary")), QStringLiteral("35:00  ·  3 STEPS"));
    EXPECT_EQ(text(QStringLiteral("footerMessage")), QStringLiteral("✓ READY"));

    auto* watts = item(QStringLiteral("stepTarget2Input"));
    ASSERT_TRUE(watts);
    click(watts);
    QTest::keyClick(window.get(), Qt::Key_End);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watts->hasActiveFocus(); }));
    const PlanProfile before = model().profile();
    const QString start = watts->property("text").toString();
    ASSERT_EQ(start, QStringLiteral("200"));
    QTest::keyClick(window.get(), Qt::Key_Left);  // the caret inside the text, not at its end
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    QTest::keyClick(window.get(), '4');
    const QString typed = QStringLiteral("240");
    EXPECT_EQ(item(QStringLiteral("stepTarget2Input")), watts) << "the row keeps its field";
    EXPECT_TRUE(watts->hasActiveFocus());
    EXPECT_EQ(watts->property("text").toString(), typed);
    EXPECT_EQ(watts->property("cursorPosition").toInt(), typed.size() - 1);
    EXPECT_EQ(QString::fromStdString(model().draft().entries[1].steps[0].watts), typed);
    EXPECT_NE(model().profile(), before) << "the profile follows the typing";

    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.filePath(QStringLiteral("New workout.json"))); }));
    EXPECT_EQ(text(QStringLiteral("footerMessage")), QStringLiteral("SAVED TO NEW WORKOUT.JSON"));

    // The workout popover's plan list reads the same folder.
    QTemporaryDir settingsDir;
    Settings settings(settingsDir.filePath(QStringLiteral("settings.ini")));
    PlanSection section({controls, confirmation, settings, [this] { return folder.path(); }, {}});
    section.reload();
    EXPECT_EQ(section.files()->paths(), QStringList{folder.filePath(QStringLiteral("New workout.json"))});
}

TEST_F(CreatorWindowTest, ARunDraftWithARepeatBlockAndAnErrorFooter) {
    open();
    click(item(QStringLiteral("runKey")));
    click(item(QStringLiteral("addBlock")));
    EXPECT_EQ(text(QStringLiteral("summary")), QStringLiteral("45:00  ·  8 STEPS"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(window->contentItem(), QStringLiteral("stepLength4")); }));
    shoot(QStringLiteral("creator-run-repeat-block"));

    DraftPlan broken = model().draft();
    broken.entries[0].steps[0].pace = "fast";
    model().setDraft(broken);
    QTest::qWait(30);
    EXPECT_TRUE(text(QStringLiteral("footerMessage")).startsWith(QStringLiteral("✕ STEP 1")));
    EXPECT_FALSE(item(QStringLiteral("saveKey"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("summary"))->isVisible());
    shoot(QStringLiteral("creator-error-footer"));

    window->resize(820, 560);
    QTest::qWait(50);
    shoot(QStringLiteral("creator-minimum-size"));
}

}  // namespace
