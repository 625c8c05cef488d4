// The workout creator's library shows the plan files' names as they are: markup in a file name is drawn
// literally in its row and in the row's tool tip. A file name holds no slash, so the image it names has no
// address a view could fetch; that nothing is fetched is checked all the same, against a text in its automatic
// format that names the image with its address spelled out.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "Popovers/popover_fakes.hpp"
#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorWindow.hpp"
#include "support/barrier.hpp"
#include "support/fetch_trap.hpp"
#include "support/find_item.hpp"
#include "support/qml_window_fixture.hpp"

namespace {

struct CreatorOutsideTextTest : QmlWindowTest {
    QTemporaryDir folder;
    FakeControls controls;
    StartConfirmation confirmation{controls, nullptr};
    CreatorWindow creator{controls, confirmation, [this] { return folder.path(); }};
};

TEST_F(CreatorOutsideTextTest, APlanFilesNameIsShownAsPlainTextAndFetchesNothing) {
    FetchTrap trap;
    QFile plan(folder.filePath(trap.fileNameMarkup() + QStringLiteral(".json")));
    ASSERT_TRUE(plan.open(QIODevice::WriteOnly)) << plan.fileName().toStdString();
    plan.write(R"({"version": 1, "name": "Tempo", "sport": "bike", "steps": [{"seconds": 600, "watts": 200}]})");
    plan.close();

    creator.show();
    showModuleFile(QStringLiteral("WorkoutCreatorWindow.qml"), {{QStringLiteral("controller"), QVariant::fromValue(&creator)}});
    ASSERT_TRUE(window);
    ASSERT_NO_FATAL_FAILURE(resizeTo({1280, 800}));
    // The library's list makes its row as it lays out, at a frame.
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        row = findItem(window->contentItem(), QStringLiteral("libraryRow"));
        return row != nullptr;
    })) << "no row for the plan";
    ASSERT_TRUE(frameDrawn(*window));
    // Resting on the row brings up its tool tip, which names the file too.
    QTest::mouseMove(window.get(), sceneRect(row).center());
    const QString tip = QStringLiteral("Edit ") + QFileInfo(plan.fileName()).fileName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleTexts(window->contentItem()).contains(tip); }))
        << "the row's tool tip does not show";
    ASSERT_TRUE(frameDrawn(*window));
    const QImage shot = shoot(QStringLiteral("creator-library-markup-name"));
    trap.expectShownAsPlainText(engine, *window, shot, {row}, 150);
}

}  // namespace
