// Every view of the QML module compiles and is created without a single warning.
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <memory>

#include "Popovers/popover_fakes.hpp"
#include "SupportServices/EquipmentReports.hpp"
#include "Window/QmlModule.hpp"
#include "Workout/StartConfirmation.hpp"
#include "WorkoutCreator/CreatorWindow.hpp"
#include "support/barrier.hpp"
#include "support/qml_warnings.hpp"
#include "window_harness.hpp"

namespace {

QStringList moduleFiles() {
    QStringList files;
    QDirIterator it(QStringLiteral(":/Pedalwick"), {QStringLiteral("*.qml")}, QDir::Files);
    while (it.hasNext()) files << it.next().section(u'/', -1);
    files.sort();
    return files;
}

TEST(QmlViews, TheModuleHoldsTheViews) {
    const QStringList files = moduleFiles();
    EXPECT_TRUE(files.contains(QStringLiteral("Main.qml"))) << files.join(u' ').toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("Theme.qml")));
    EXPECT_TRUE(files.contains(QStringLiteral("CRTBackground.qml")));
}

// What the views that need it are given, as the application gives it.
QVariantMap requiredProperties(const QString& file, WindowHarness& harness, QObject& target, CreatorWindow& creator,
                               EquipmentReports& reports) {
    const QVariant viewValue = QVariant::fromValue(harness.view.get());
    const QVariant helpValue = QVariant::fromValue(&harness.help);
    const QVariant flowValue = QVariant::fromValue(harness.view->onboarding());
    // The support services' questions show nothing without their service.
    if (file == QStringLiteral("CrashReportAlert.qml")) return {{"reporter", QVariant::fromValue<QObject*>(nullptr)}};
    if (file == QStringLiteral("UpdateAlert.qml")) return {{"updates", QVariant::fromValue<QObject*>(nullptr)}};
    if (file == QStringLiteral("EquipmentReportsWindow.qml")) return {{"reports", QVariant::fromValue(&reports)}};
    if (file == QStringLiteral("OnboardingSheet.qml") || file == QStringLiteral("OnboardingDevices.qml"))
        return {{"view", viewValue}};
    if (file == QStringLiteral("OnboardingSafety.qml") || file == QStringLiteral("OnboardingUnits.qml"))
        return {{"flow", flowValue}};
    if (file == QStringLiteral("OnboardingAccount.qml")) return {{"view", viewValue}, {"flow", flowValue}};
    if (file == QStringLiteral("Main.qml")) return {{"view", viewValue}, {"help", helpValue}};
    if (file == QStringLiteral("HelpMenuBar.qml")) return {{"help", helpValue}};
    if (file == QStringLiteral("CanvasView.qml")) return {{"view", viewValue}};
    for (const char* panel : {"WhiteboardPanel", "RaceCountdownPanel", "StopwatchPanel", "TerritoryPanel"}) {
        if (file == QLatin1String(panel) + QStringLiteral(".qml")) return {{"view", viewValue}};
    }
    if (file == QStringLiteral("ToolbarControls.qml")) return {{"view", viewValue}};
    if (file == QStringLiteral("DevicesKey.qml") || file == QStringLiteral("AccountKey.qml") ||
        file == QStringLiteral("PushKey.qml"))
        return {{"view", viewValue}, {"toolbar", QVariant::fromValue(harness.view->toolbarPlaceObject())}};
    if (file == QStringLiteral("PanelFramesReport.qml"))
        return {{"view", viewValue}, {"source", QVariant::fromValue(&target)}, {"key", QStringLiteral("test")}};
    if (file == QStringLiteral("CanvasChip.qml")) {
        const QVariantMap entry{{"panelId", "power"}, {"glyph", "⚡"}, {"tint", QColor(Qt::green)}, {"title", "Power"},
                                {"value", "200"}, {"unit", "W"}};
        return {{"canvas", QVariant::fromValue(harness.view->canvasObject())}, {"entry", entry}};
    }
    if (file == QStringLiteral("WorkoutCreatorWindow.qml")) return {{"controller", QVariant::fromValue(&creator)}};
    if (file == QStringLiteral("WorkoutCreatorView.qml"))
        return {{"creator", QVariant::fromValue(creator.model())}, {"alerts", QVariant::fromValue(creator.alerts())}};
    if (file == QStringLiteral("CreatorStepRow.qml")) {
        return {{"creator", QVariant::fromValue(creator.model())}, {"kind", "step"}, {"entryId", ""}, {"stepId", ""},
                {"number", "1"}, {"name", "Warmup"}, {"duration", "5:00"}, {"watts", "150"}, {"toWatts", ""},
                {"pace", "9:30"}, {"toPace", ""}, {"ramp", false}, {"erg", true}, {"miles", false},
                {"repeatCount", "3"}, {"index", 0}, {"placeInBlock", -1}, {"endsBlock", false}};
    }
    if (file == QStringLiteral("FrameReport.qml"))
        return {{"view", viewValue}, {"target", QVariant::fromValue(&target)}, {"key", QStringLiteral("test")}};
    return {};
}

TEST(QmlViews, EveryFileLoadsWithoutWarnings) {
    WindowHarness harness;
    QQmlEngine engine;
    prepareQmlEngine(engine);
    QmlWarnings warnings(engine);
    QQmlComponent itemComponent(&engine);
    itemComponent.setData("import QtQuick\nItem { width: 10; height: 10 }", QUrl());
    std::unique_ptr<QObject> target(itemComponent.create());
    FakeControls controls;
    StartConfirmation confirmation(controls, nullptr);
    CreatorWindow creator(controls, confirmation);
    creator.show();
    EquipmentReports reports([] { return false; }, [](auto) {});
    for (const QString& file : moduleFiles()) {
        SCOPED_TRACE(file.toStdString());
        // Its import needs the web engine set up before the application object; the extra panels' tests, which
        // do that, make this view.
        if (file == QStringLiteral("WebPagePanel.qml") || file == QStringLiteral("LandscapePanel.qml")) continue;
        QQmlComponent component(&engine, qmlFileUrl(file));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (file == QStringLiteral("Theme.qml")) continue;  // a singleton: made by its first user
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties(requiredProperties(file, harness, *target, creator, reports)));
        ASSERT_TRUE(object) << component.errorString().toStdString();
        // Bindings settle, deferred calls run, and a window is shown and drawn with its effects.
        auto* shownWindow = qobject_cast<QQuickWindow*>(object.get());
        if (shownWindow && shownWindow->isVisible()) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWindow));
            ASSERT_TRUE(frameDrawn(*shownWindow));
        }
        ASSERT_TRUE(postedEventsProcessed());
        object.reset();
        ASSERT_TRUE(postedEventsProcessed());  // and what its going away left to do
        EXPECT_EQ(warnings.all(), QStringList());
        warnings.clear();
    }
}

// Texts that show a value (a device's name, a server's message, a file's name, what the rider typed) show it
// as plain text: Qt's guess of the format would draw markup in it and fetch the images it names. Only a text
// given as one string literal may leave the format to the guess.
TEST(QmlViews, EveryTextThatShowsAValueShowsItAsPlainText) {
    const QRegularExpression opening(QStringLiteral("(^|[\\s:])(Text|Label)\\s*\\{"));
    const QRegularExpression literal(QStringLiteral("^\"[^\"]*\"$"));
    QStringList unguarded;
    for (const QString& file : moduleFiles()) {
        QFile source(QStringLiteral(":/Pedalwick/") + file);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << file.toStdString();
        const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().startsWith(QStringLiteral("//")) || !opening.match(lines[i]).hasMatch()) continue;
            // The element's own members: the lines up to its closing brace, at its own depth.
            int depth = 0;
            QString text;
            bool plain = false;
            for (qsizetype j = i; j < lines.size(); ++j) {
                const QString line = lines[j].trimmed();
                if (depth == 1 && line.startsWith(QStringLiteral("text:")) && text.isEmpty()) text = line.mid(5).trimmed();
                if (depth == 1 && line == QStringLiteral("textFormat: Text.PlainText")) plain = true;
                depth += int(lines[j].count(u'{')) - int(lines[j].count(u'}'));
                if (depth <= 0) break;
            }
            if (!text.isEmpty() && !literal.match(text).hasMatch() && !plain) {
                unguarded << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(text);
            }
        }
    }
    EXPECT_EQ(unguarded, QStringList());
}

}  // namespace
