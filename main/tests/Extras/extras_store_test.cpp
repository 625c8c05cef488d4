/*
 * Checks the store that remembers which extra panels are visible, kept as a JSON array of names
 * under one settings key, and the lookups from an extra panel's id to its name, title, glyph and
 * usage panel. Constructing a store reads the array and saves nothing, while a toggle that changes
 * something writes the array back. The tests therefore put raw bytes in the settings before making
 * a store and look at the bytes after a toggle.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Extras/ExtrasStore.hpp"
#include "Support/Settings.hpp"

namespace {

struct ExtrasStoreTest : ::testing::Test {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};
    QByteArray stored() { return settings.value(SettingKey<QByteArray>{ExtrasStore::key, {}}); }
    // Sorted, so that the checks do not depend on the order in which the names were saved.
    QStringList storedNames() {
        QStringList names;
        for (const QJsonValue& v : QJsonDocument::fromJson(stored()).array()) names << v.toString();
        names.sort();
        return names;
    }
};

TEST_F(ExtrasStoreTest, LoadsOnlyOfferedKindsByTheirExactNames) {
    // An unknown or unoffered name loses only itself, and a repeated one counts once. An entry
    // that is not text, such as the 3, voids the whole list.
    const std::pair<QByteArray, QStringList> cases[] = {
        {R"(["territory", "whiteboard"])", {"whiteboard"}},
        {R"(["Whiteboard"])", {}},
        {R"(["landscape", "landscape"])", {"landscape"}},
        {R"(["stopwatch", "countdown", "nothing"])", {"countdown", "stopwatch"}},
        {R"({"whiteboard": true})", {}},
        {R"("whiteboard")", {}},
        {R"(["whiteboard", 3])", {}},
        {"not json", {}},
    };
    for (const auto& [data, names] : cases) {
        settings.set(ExtrasStore::key, data);
        ExtrasStore store(settings);
        EXPECT_EQ(store.visibleNames(), names) << data.toStdString();
        EXPECT_EQ(stored(), data) << "loading saves nothing";
    }
}

TEST_F(ExtrasStoreTest, ToggleShowsAndHidesAndSavesEveryChange) {
    ExtrasStore store(settings);
    QSignalSpy changed(&store, &ExtrasStore::visibleChanged);
    store.toggle(QStringLiteral("webPage"));
    store.toggle(QStringLiteral("whiteboard"));
    // The names come in a fixed order, not in the order of toggling: webPage was switched on
    // first.
    EXPECT_EQ(store.visibleNames(), (QStringList{"whiteboard", "webPage"}));
    EXPECT_EQ(storedNames(), (QStringList{"webPage", "whiteboard"}));
    store.toggle(QStringLiteral("webPage"));
    // An unknown name changes nothing and signals nothing, hence three signals after four toggles.
    store.toggle(QStringLiteral("nonsense"));
    EXPECT_EQ(storedNames(), (QStringList{"whiteboard"}));
    EXPECT_EQ(changed.count(), 3);
    store.toggle(QStringLiteral("whiteboard"));
    EXPECT_EQ(stored(), "[]");
    EXPECT_EQ(ExtrasStore(settings).visibleNames(), QStringList());
}

TEST(ExtraPanelIDTest, NamesTitlesAndGlyphs) {
    // Six ids have a usage panel below, but territory is not among the five offered.
    EXPECT_EQ(offeredExtraPanelIDs().size(), 5u);
    EXPECT_EQ(offeredExtraPanelIDs().back(), ExtraPanelID::landscape);
    EXPECT_EQ(extraPanelTitle(ExtraPanelID::webPage), QStringLiteral("Web Page"));
    EXPECT_EQ(extraPanelGlyph(ExtraPanelID::landscape), QStringLiteral("⛰"));
    EXPECT_EQ(extraPanelIDFromRawValue(u"territory"), ExtraPanelID::territory);
    EXPECT_EQ(extraPanelIDFromRawValue(u"Territory"), std::nullopt);
    const std::pair<ExtraPanelID, usage::UsagePanel> counted[] = {
        {ExtraPanelID::whiteboard, usage::UsagePanel::Whiteboard}, {ExtraPanelID::countdown, usage::UsagePanel::Countdown},
        {ExtraPanelID::webPage, usage::UsagePanel::WebPage},       {ExtraPanelID::stopwatch, usage::UsagePanel::Stopwatch},
        {ExtraPanelID::landscape, usage::UsagePanel::Landscape},   {ExtraPanelID::territory, usage::UsagePanel::Territory},
    };
    for (const auto& [id, panel] : counted) EXPECT_EQ(extraPanelUsage(id), panel) << extraPanelRawValue(id).toStdString();
}

}  // namespace
