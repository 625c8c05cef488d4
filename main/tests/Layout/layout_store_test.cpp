/*
 * Checks how stored settings become the places of the panels, the set of removed panels and the
 * toolbar, and how changes to them are written back. One group of tests puts raw values into a
 * settings file and then builds a store on it, in that order, because the store reads them while
 * it is constructed. The other group changes a store and looks at the raw settings, or builds a
 * second store on the same settings to see what a later start would find. The last test holds the
 * panel names fixed, since they are the keys in the stored JSON.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "Layout/LayoutStore.hpp"
#include "Support/Settings.hpp"
#include "support/log_capture.hpp"

namespace {

// The folder is declared before the settings because their path comes from it; it is also removed
// after them, as members are destroyed in reverse order.
struct LayoutStoreTest : ::testing::Test {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("settings.conf"))};

    // The fallback "absent" keeps a key that was never written apart from one that holds empty
    // data.
    QByteArray stored(const QString& key) { return settings.value(SettingKey<QByteArray>{key, "absent"}); }
    // A missing key gives an empty object here, because the fallback text is not JSON.
    QJsonObject storedObject(const QString& key) { return QJsonDocument::fromJson(stored(key)).object(); }
    QStringList storedRemoved() { return settings.value(SettingKey<QStringList>{LayoutStore::removedKey, {"absent"}}); }
};

TEST_F(LayoutStoreTest, WithNothingStoredEverythingStartsAtItsDefaultAndNothingIsSaved) {
    LayoutStore store(settings);
    EXPECT_EQ(store.panels(), LayoutStore::defaults());
    EXPECT_EQ(store.panels().size(), 11u);
    EXPECT_EQ(store.panels().at(PanelID::heartRate), (PanelState{0.5, 0.85}));
    EXPECT_TRUE(store.removed().empty());
    EXPECT_EQ(store.toolbar(), (ToolbarState{0, 0, false}));
    EXPECT_FALSE(store.customizing());
    // Defaults exist only in memory: building a store must not create any of the three keys.
    EXPECT_FALSE(settings.contains(LayoutStore::panelsKey));
    EXPECT_FALSE(settings.contains(LayoutStore::removedKey));
    EXPECT_FALSE(settings.contains(LayoutStore::toolbarKey));
}

// The layout is taken or refused as a whole. A panel with a missing or mistyped member puts every
// panel back to its default, even if its kind is unknown, while a well-formed unknown kind is
// merely left out. The single scale counts for both directions unless scaleX and scaleY are both
// there; one of them alone is ignored and the scale stays 1.
TEST_F(LayoutStoreTest, StoredPanelLayoutsLoadByTheirRules) {
    const PanelState pace{0.1, 0.2};
    struct Case {
        const char* name;
        QByteArray json;
        std::optional<PanelState> expectedPace;  // nothing: every panel at its default
    };
    const Case cases[] = {
        {"only pace", R"({"pace":{"x":0.1,"y":0.2}})", pace},
        {"unknown kinds dropped", R"({"pace":{"x":0.1,"y":0.2},"speedometer":{"x":0,"y":0}})", pace},
        {"one member without y rejects all", R"({"pace":{"x":0.1,"y":0.2},"erg":{"x":0.3}})", std::nullopt},
        {"a malformed unknown member rejects all", R"({"pace":{"x":0.1,"y":0.2},"gone":{"x":"a","y":1}})", std::nullopt},
        {"scale for both", R"({"pace":{"x":0.1,"y":0.2,"scale":1.5}})", PanelState{0.1, 0.2, 1.5, 1.5}},
        {"lone scaleX ignored", R"({"pace":{"x":0.1,"y":0.2,"scaleX":2}})", pace},
        {"pair beats scale", R"({"pace":{"x":0.1,"y":0.2,"scaleX":2,"scaleY":3,"scale":5}})", PanelState{0.1, 0.2, 2, 3}},
        {"minimized and chip", R"({"pace":{"x":0.1,"y":0.2,"minimized":true,"chipX":0.4,"chipY":0.9}})",
         PanelState{0.1, 0.2, 1, 1, true, 0.4, 0.9}},
        {"lone chipY", R"({"pace":{"x":0.1,"y":0.2,"chipY":0.9,"extra":[1,2]}})", PanelState{0.1, 0.2, 1, 1, false, std::nullopt, 0.9}},
        {"minimized of wrong type", R"({"pace":{"x":0.1,"y":0.2,"minimized":1}})", std::nullopt},
        {"a number too large", R"({"pace":{"x":1e999,"y":0.2}})", std::nullopt},
        {"not an object", R"([{"x":0.1,"y":0.2}])", std::nullopt},
        {"not JSON", "{\"pace\":", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        settings.set(LayoutStore::panelsKey, c.json);
        LayoutStore store(settings);
        // Kinds that the JSON does not name are expected at their defaults, so the whole map is
        // compared and not just pace.
        LayoutStore::PanelMap expected = LayoutStore::defaults();
        if (c.expectedPace) expected[PanelID::pace] = *c.expectedPace;
        EXPECT_EQ(store.panels(), expected) << c.name;
        EXPECT_EQ(stored(LayoutStore::panelsKey), c.json) << c.name << ": loading must not write";
    }
}

// A stored panel whose place lies off the canvas (a centre or chip outside 0…1) or whose scale lies beyond the
// panels' limits (0.5…3) is shown at its default place, with a warning; the other panels keep theirs.
TEST_F(LayoutStoreTest, APanelStoredBeyondItsLimitsTakesItsDefaultAndTheOthersKeepTheirs) {
    // These values are readable numbers that lie out of range. 1e308 still fits a double and so
    // costs only its own panel, unlike 1e999 in the test above, which makes the whole layout
    // unreadable.
    const char* beyond[] = {
        R"("x":1e308,"y":0.2)", R"("x":-0.1,"y":0.2)", R"("x":0.1,"y":1.01)", R"("x":0.1,"y":0.2,"chipX":1.5)",
        R"("x":0.1,"y":0.2,"chipY":-1)", R"("x":0.1,"y":0.2,"scaleX":0.4,"scaleY":1)",
        R"("x":0.1,"y":0.2,"scaleX":1,"scaleY":3.5)", R"("x":0.1,"y":0.2,"scale":1e10)",
    };
    for (const char* pace : beyond) {
        SCOPED_TRACE(pace);
        // A new capture for each case, set up before the store is built, so the warning found
        // below belongs to this load.
        testing_support::LogCapture logs;
        // The fragment becomes the inside of pace, and a valid erg follows it. Its scale of 2 must
        // come back as 2 in both directions, which shows that the neighbour was really read.
        const QByteArray json = QByteArray(R"({"pace":{)") + pace + R"(},"erg":{"x":0.6,"y":0.7,"scale":2}})";
        settings.set(LayoutStore::panelsKey, json);
        LayoutStore store(settings);
        EXPECT_EQ(store.panels().at(PanelID::pace), LayoutStore::defaults().at(PanelID::pace));
        EXPECT_EQ(store.panels().at(PanelID::erg), (PanelState{0.6, 0.7, 2, 2}));
        EXPECT_EQ(stored(LayoutStore::panelsKey), json) << "loading must not write";
        EXPECT_THAT(logs.records(), testing::Contains(testing::Field(&testing_support::LogRecord::level, logging::LogLevel::Warn)));
    }
    // Each limit is used exactly once or more: 0 and 1 for the places, 0.5 and 3 for the scales.
    // They are inclusive.
    settings.set(LayoutStore::panelsKey, QByteArray(R"({"pace":{"x":0,"y":1,"scaleX":0.5,"scaleY":3,"chipX":1,"chipY":0}})"));
    EXPECT_EQ(LayoutStore(settings).panels().at(PanelID::pace), (PanelState{0, 1, 0.5, 3, false, 1, 0})) << "the edges are kept";
}

// The stored type counts as well as the content: the first value is valid JSON for a layout, but
// it is a string where bytes are expected.
TEST_F(LayoutStoreTest, AWrongSettingTypeReadsAsNothingStored) {
    settings.set(LayoutStore::panelsKey, QStringLiteral(R"({"pace":{"x":0.1,"y":0.2}})"));  // text, not data
    settings.set(LayoutStore::toolbarKey, true);
    settings.set(LayoutStore::removedKey, QByteArray("power"));
    LayoutStore store(settings);
    EXPECT_EQ(store.panels(), LayoutStore::defaults());
    EXPECT_EQ(store.toolbar(), LayoutStore::defaultToolbar());
    EXPECT_TRUE(store.removed().empty());
}

TEST_F(LayoutStoreTest, SavingWritesEveryKindWithAllMembersAndDropsUnknownOnes) {
    settings.set(LayoutStore::panelsKey, QByteArray(R"({"pace":{"x":0.1,"y":0.2},"speedometer":{"x":0,"y":0}})"));
    LayoutStore store(settings);
    int published = 0;
    QObject::connect(&store, &LayoutStore::panelsChanged, [&] { ++published; });
    // One change writes the whole map, so the unknown kind from the old data disappears and the
    // kinds that were never stored are added. It is announced once, although two members of the
    // panel change.
    store.setPanel(PanelID::power, store.panels().at(PanelID::power).withMinimized(true).withChip(QPointF(0.25, 0.75)));
    EXPECT_EQ(published, 1);
    const QJsonObject saved = storedObject(LayoutStore::panelsKey);
    EXPECT_EQ(saved.size(), 11);
    EXPECT_FALSE(saved.contains(QStringLiteral("speedometer")));
    // The scales are written even at 1, and always as a pair. A panel without a chip place gets no
    // chip keys at all.
    EXPECT_EQ(saved.value(QStringLiteral("pace")).toObject(),
              (QJsonObject{{"x", 0.1}, {"y", 0.2}, {"scaleX", 1}, {"scaleY", 1}, {"minimized", false}}));
    EXPECT_EQ(saved.value(QStringLiteral("power")).toObject(),
              (QJsonObject{{"x", 0.28}, {"y", 0.72}, {"scaleX", 1}, {"scaleY", 1}, {"minimized", true}, {"chipX", 0.25}, {"chipY", 0.75}}));

    // Clearing the chip has to remove both keys from the JSON; a leftover value would bring the
    // chip place back at the next load.
    store.setPanel(PanelID::power, store.panels().at(PanelID::power).withChip(std::nullopt));
    const QJsonObject power = storedObject(LayoutStore::panelsKey).value(QStringLiteral("power")).toObject();
    EXPECT_FALSE(power.contains(QStringLiteral("chipX")));
    EXPECT_FALSE(power.contains(QStringLiteral("chipY")));

    LayoutStore reloaded(settings);
    EXPECT_EQ(reloaded.panels(), store.panels());
}

// JSON has no form for NaN or infinity. Such a layout is not written at all, so the last good one
// stays in the settings.
TEST_F(LayoutStoreTest, ALayoutWithANumberThatIsNotFiniteIsNotSaved) {
    LayoutStore store(settings);
    // A good layout is saved first, so that there is something the refused saves could damage.
    store.setPanel(PanelID::erg, PanelState{0.3, 0.3});
    const QByteArray before = stored(LayoutStore::panelsKey);
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        store.setPanel(PanelID::cadence, PanelState{bad, 0.5});
        EXPECT_EQ(stored(LayoutStore::panelsKey), before);
        store.setToolbar(ToolbarState{0.5, bad, true});
    }
    // No toolbar was ever stored here, so a refused save must not leave the key behind.
    EXPECT_FALSE(settings.contains(LayoutStore::toolbarKey));
    EXPECT_EQ(LayoutStore(settings).panels().at(PanelID::erg), (PanelState{0.3, 0.3}));
}

TEST_F(LayoutStoreTest, RemovedPanelsAreStoredSortedAndLoadedWithoutUnknownNames) {
    // The unknown name is dropped on loading, and the name listed twice ends up once in the set.
    settings.set(LayoutStore::removedKey, QStringList{"power", "teleporter", "power"});
    {
        LayoutStore store(settings);
        EXPECT_EQ(store.removed(), (std::set<PanelID>{PanelID::power}));
    }
    // Clears the list, so the next store starts with no panel removed.
    settings.remove(LayoutStore::removedKey);
    LayoutStore store(settings);
    store.remove(PanelID::erg);
    store.remove(PanelID::cadence);
    // The order in the settings does not follow the order of removal: erg went first, yet cadence
    // stands first.
    EXPECT_EQ(storedRemoved(), (QStringList{"cadence", "erg"}));
    store.restore(PanelID::cadence);
    EXPECT_EQ(storedRemoved(), QStringList{"erg"});
    store.restore(PanelID::cadence);  // not there: saved all the same
    store.restore(PanelID::erg);
    // With the last panel restored an empty list is stored; the key itself stays.
    EXPECT_EQ(storedRemoved(), QStringList{});
    EXPECT_TRUE(settings.contains(LayoutStore::removedKey));
    EXPECT_TRUE(LayoutStore(settings).removed().empty());
}

// Without x, y or vertical, or with one of the wrong type, the toolbar falls back to its default
// as a whole: "0.5" in quotes is text and costs y as well. An extra member such as pinned does no
// harm.
TEST_F(LayoutStoreTest, TheToolbarNeedsAllThreeMembers) {
    struct Case {
        QByteArray json;
        ToolbarState expected;
    };
    const Case cases[] = {
        {R"({"x":0.5,"y":1,"vertical":true})", {0.5, 1, true}},
        {R"({"x":0.5,"y":1,"vertical":true,"pinned":false})", {0.5, 1, true}},
        {R"({"x":0.5,"y":1})", {}},
        {R"({"x":"0.5","y":1,"vertical":true})", {}},
        {R"(7)", {}},
    };
    for (const Case& c : cases) {
        settings.set(LayoutStore::toolbarKey, c.json);
        EXPECT_EQ(LayoutStore(settings).toolbar(), c.expected) << c.json.toStdString();
    }
    LayoutStore store(settings);
    store.setToolbar({0.25, 0.75, true});
    EXPECT_EQ(storedObject(LayoutStore::toolbarKey), (QJsonObject{{"x", 0.25}, {"y", 0.75}, {"vertical", true}}));
}

TEST_F(LayoutStoreTest, ResetWritesAllThreeSettingsAndLeavesCustomizingAlone) {
    LayoutStore store(settings);
    store.setCustomizing(true);
    QStringList written;
    // Connected after customizing was switched on, so the list holds only what reset writes.
    // Comparing whole lists checks the order too, and that each key is written once.
    QObject::connect(&settings, &Settings::changed, [&](const QString& key) { written << key; });
    store.reset();
    EXPECT_EQ(written, (QStringList{LayoutStore::panelsKey, LayoutStore::removedKey, LayoutStore::toolbarKey}));
    EXPECT_TRUE(store.customizing());
    EXPECT_EQ(LayoutStore(settings).panels(), LayoutStore::defaults());
    EXPECT_FALSE(LayoutStore(settings).customizing());  // editing always starts off
}

// These names are the keys under which layouts are stored, so renaming one would make the places
// users saved under it unknown.
TEST(PanelIDTest, RawValuesRoundTripInDeclarationOrder) {
    QStringList raw;
    for (PanelID id : allPanelIDs()) {
        raw << panelRawValue(id);
        EXPECT_EQ(panelIDFromRawValue(panelRawValue(id)), id);
    }
    EXPECT_EQ(raw, (QStringList{"pace", "mileage", "incline", "power", "cadence", "heartRate", "workout", "engine", "plan",
                                "erg", "ftp"}));
    // The match is exact: a different capital letter or an empty name gives no panel.
    EXPECT_EQ(panelIDFromRawValue(u"HeartRate"), std::nullopt);
    EXPECT_EQ(panelIDFromRawValue(u""), std::nullopt);
}

}  // namespace
