// The extra panels' stores: what each reads from the settings, what it writes on every assignment, and what a
// new launch finds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/qt_printers.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <functional>
#include <memory>

#include "Extras/PanelGeometryStore.hpp"
#include "Extras/RaceCountdownStore.hpp"
#include "Extras/WebPageStore.hpp"
#include "Support/Settings.hpp"
#include "support/log_capture.hpp"

namespace {

// The settings sit behind a pointer so that relaunch() can replace them. That destroys the object
// which earlier stores were given, so the tests go on with a newly made store.
struct PanelStoresTest : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.conf"));
    std::unique_ptr<Settings> settings = std::make_unique<Settings>(path);

    // Gives empty bytes when nothing is stored, so a check that must tell an absent key from an
    // empty value asks contains() instead.
    QByteArray stored(const QString& key) { return settings->value(SettingKey<QByteArray>{key, {}}); }
    // Anything that is not a JSON object reads as an empty one.
    QJsonObject storedObject(const QString& key) { return QJsonDocument::fromJson(stored(key)).object(); }
    // A new launch: the settings read again from the file.
    void relaunch() {
        // The new Settings reads the file before the assignment destroys the old one, so pending
        // values must be written out first.
        settings->sync();
        settings = std::make_unique<Settings>(path);
    }
};

// One row for each kind of panel with a stored place. The factory hands the store out as its base
// class, which lets one test body run over all the kinds.
struct GeometryCase {
    const char* name;
    QString key;
    std::function<std::unique_ptr<PanelGeometryStore>(Settings&)> make;
    PanelState fallback;
};

// The two numbers of a fallback are x and y as fractions of the canvas; its scales and chip place
// keep the defaults of PanelState.
const GeometryCase geometryCases[] = {
    {"countdown", QStringLiteral("raceCountdown.geometry.v1"),
     [](Settings& s) { return std::make_unique<RaceCountdownStore>(s); }, {0.82, 0.32}},
    {"web page", QStringLiteral("webPage.geometry.v1"), [](Settings& s) { return std::make_unique<WebPageStore>(s); },
     {0.5, 0.5}},
    {"landscape", QStringLiteral("landscape.geometry.v1"), [](Settings& s) { return std::make_unique<LandscapeStore>(s); }, {0.5, 0.15}},
    {"territory", QStringLiteral("territory.geometry.v1"), [](Settings& s) { return std::make_unique<TerritoryStore>(s); }, {0.5, 0.5}},
};

TEST_F(PanelStoresTest, EachPanelsPlaceIsSavedUnderItsKeyAndSurvivesARestart) {
    for (const GeometryCase& c : geometryCases) {
        auto store = c.make(*settings);
        EXPECT_EQ(store->geometryKey(), c.key) << c.name;
        EXPECT_EQ(store->geometry(), c.fallback) << c.name;
        EXPECT_FALSE(settings->contains(c.key)) << c.name << ": loading saves nothing";

        QSignalSpy changed(store.get(), &PanelGeometryStore::geometryChanged);
        // The whole state is assigned at once, so five values give a single signal. The record
        // names minimized even when it is false, but has no chip members while there is no chip
        // place.
        store->setGeometryMap({{"x", 0.25}, {"y", 0.75}, {"scaleX", 1.5}, {"scaleY", 0.8}, {"minimized", false}});
        EXPECT_EQ(changed.count(), 1) << c.name;
        EXPECT_EQ(storedObject(c.key),
                  (QJsonObject{{"x", 0.25}, {"y", 0.75}, {"scaleX", 1.5}, {"scaleY", 0.8}, {"minimized", false}}))
            << c.name;

        // The store must go before relaunch() destroys the settings it was built on.
        store.reset();
        relaunch();
        EXPECT_EQ(c.make(*settings)->geometry(), (PanelState{0.25, 0.75, 1.5, 0.8})) << c.name;
    }
}

TEST_F(PanelStoresTest, UnreadableGeometryGivesTheDefaultAndStaysStoredUntilTheNextMove) {
    // One bad or absent member voids the whole record: for an x of 0.1 without a y the result is
    // the default place, not 0.1 joined with the default y.
    const QByteArray unreadable[] = {"[0.1, 0.2]", "{\"x\": 0.1}", "{\"x\": \"0.1\", \"y\": 0.2}", "not json", ""};
    for (const QByteArray& data : unreadable) {
        settings->set(LandscapeStore::key, data);
        LandscapeStore store(*settings);
        EXPECT_EQ(store.geometry(), (PanelState{0.5, 0.15})) << data.toStdString();
        EXPECT_EQ(stored(LandscapeStore::key), data);
    }
    settings->set(LandscapeStore::key, QByteArray(R"({"x": 0.3, "y": 0.4, "scale": 2})"));
    EXPECT_EQ(LandscapeStore(*settings).geometry(), (PanelState{0.3, 0.4, 2, 2})) << "one scale for both axes";
}

// A place that reads but lies off the canvas, or a scale beyond the panels' limits, is not used: the panel
// opens at its default place and the log says why. The edges themselves are kept.
TEST_F(PanelStoresTest, APlaceBeyondItsLimitsGivesTheDefaultWithAWarning) {
    // No value in the second member means that the fallback is expected. Places and chip places
    // run from 0 to 1 and scales from 0.5 to 3, so 0.49 and 3.01 fall just outside. The last row
    // puts all six numbers on an edge and is kept. A chipY out of range voids the record even
    // without a chipX.
    const std::pair<QByteArray, std::optional<PanelState>> cases[] = {
        {R"({"x": 1e308, "y": 0.5})", std::nullopt},
        {R"({"x": -0.01, "y": 0.5})", std::nullopt},
        {R"({"x": 0.5, "y": 1.5})", std::nullopt},
        {R"({"x": 0.5, "y": 0.5, "chipX": 2, "chipY": 0.5})", std::nullopt},
        {R"({"x": 0.5, "y": 0.5, "chipY": -0.5})", std::nullopt},
        {R"({"x": 0.5, "y": 0.5, "scaleX": 0.49, "scaleY": 1})", std::nullopt},
        {R"({"x": 0.5, "y": 0.5, "scaleX": 1, "scaleY": 3.01})", std::nullopt},
        {R"({"x": 0.5, "y": 0.5, "scale": 1e300})", std::nullopt},
        {R"({"x": 0, "y": 1, "scaleX": 0.5, "scaleY": 3, "chipX": 1, "chipY": 0})", PanelState{0, 1, 0.5, 3, false, 1, 0}},
    };
    for (const GeometryCase& c : geometryCases) {
        for (const auto& [data, kept] : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + data.toStdString());
            // Made before the store, because the warning is logged while the store loads.
            testing_support::LogCapture logs;
            settings->set(c.key, data);
            EXPECT_EQ(c.make(*settings)->geometry(), kept.value_or(c.fallback));
            EXPECT_EQ(stored(c.key), data) << "loading leaves the stored value alone";
            const auto records = logs.records();
            // A warning counts only if it names the settings key, so that the log tells which
            // panel's record was refused.
            const bool warned = std::any_of(records.begin(), records.end(), [&](const auto& r) {
                return r.level == logging::LogLevel::Warn && r.message.find(c.key.toStdString()) != std::string::npos;
            });
            // Checked both ways: a place that is kept must not log such a warning.
            EXPECT_EQ(warned, !kept);
        }
    }
}

// A race date outside the years 1900 to 9999 is dropped with a warning: the panel opens with no race.
TEST_F(PanelStoresTest, ARaceDateBeyondTheYears1900To9999IsDroppedWithAWarning) {
    // Gives a date as the store keeps it: seconds from its reference date, here to noon UTC. The
    // test days lie in June, so no time zone can shift them into another year.
    const auto secondsTo = [](QDate day) { return double(RaceCountdownStore::referenceDate.secsTo(QDateTime(day, QTime(12, 0), QTimeZone::utc()))); };
    // 1e12 seconds are about 31,700 years, an ordinary number that still lands far beyond 9999.
    // The last two rows lie in the first and last years allowed.
    const std::pair<double, bool> cases[] = {
        {1e300, false},
        {-1e300, false},
        {1e12, false},
        {secondsTo(QDate(1899, 6, 1)), false},
        {secondsTo(QDate(10000, 6, 1)), false},
        {secondsTo(QDate(1900, 6, 1)), true},
        {secondsTo(QDate(9999, 6, 1)), true},
    };
    for (const auto& [seconds, kept] : cases) {
        SCOPED_TRACE(seconds);
        testing_support::LogCapture logs;
        // The name is good in every row, so the date alone decides, and a refused date takes the
        // name with it.
        const QByteArray data = QJsonDocument(QJsonObject{{"name", "Far"}, {"date", seconds}}).toJson(QJsonDocument::Compact);
        settings->set(RaceCountdownStore::key, data);
        RaceCountdownStore store(*settings);
        EXPECT_EQ(store.date().has_value(), kept);
        EXPECT_EQ(store.name(), kept ? QStringLiteral("Far") : QString());
        EXPECT_EQ(stored(RaceCountdownStore::key), data);
        const auto records = logs.records();
        const bool warned = std::any_of(records.begin(), records.end(), [](const auto& r) {
            return r.level == logging::LogLevel::Warn && r.message.find("raceCountdown.v1") != std::string::npos;
        });
        EXPECT_EQ(warned, !kept);
    }
}

TEST_F(PanelStoresTest, TheRaceIsStoredWhileItHasADateAndRemovedWithout) {
    RaceCountdownStore store(*settings);
    EXPECT_EQ(store.name(), QString());
    EXPECT_FALSE(store.date());

    store.setName(QStringLiteral("Ötztaler"));
    EXPECT_FALSE(settings->contains(RaceCountdownStore::key)) << "no date: nothing stored";

    const QDateTime race(QDate(2026, 8, 30), QTime(6, 45), QTimeZone::utc());
    store.set(QStringLiteral("Ötztaler"), race);
    // The moment is stored as a plain number of seconds from the reference date, so it carries no
    // time zone.
    EXPECT_EQ(storedObject(RaceCountdownStore::key),
              (QJsonObject{{"name", "Ötztaler"}, {"date", double(RaceCountdownStore::referenceDate.secsTo(race))}}));

    relaunch();
    RaceCountdownStore again(*settings);
    EXPECT_EQ(again.name(), QStringLiteral("Ötztaler"));
    EXPECT_EQ(again.date(), race);

    // Clearing removes the key itself. The name set afterwards lives only in this store, which is
    // why the next launch finds none.
    again.clear();
    EXPECT_FALSE(settings->contains(RaceCountdownStore::key));
    again.setName(QStringLiteral("Later"));
    EXPECT_FALSE(settings->contains(RaceCountdownStore::key)) << "a new name without a date stores nothing";
    relaunch();
    EXPECT_EQ(RaceCountdownStore(*settings).name(), QString());
}

// Someone watching the key sees two steps: the name is emptied while the date is still there,
// which writes a record, and then the date goes, which removes it.
TEST_F(PanelStoresTest, ClearWritesTheEmptyNameWithTheOldDateBeforeRemovingTheRecord) {
    RaceCountdownStore store(*settings);
    store.set(QStringLiteral("Race"), RaceCountdownStore::referenceDate.addDays(1));
    QStringList seen;
    settings->watch(RaceCountdownStore::key, settings.get(), [&] {
        // The marker keeps the two steps apart, since the name read from an absent record would be
        // empty as well.
        seen << (settings->contains(RaceCountdownStore::key) ? storedObject(RaceCountdownStore::key)["name"].toString()
                                                               : QStringLiteral("(removed)"));
    });
    store.clear();
    EXPECT_EQ(seen, (QStringList{QString(), QStringLiteral("(removed)")}));
}

TEST_F(PanelStoresTest, StoredRacesReadOnlyWithATextNameAndANumberDate) {
    // Zero is the start of 2001 in UTC. 86400.5 is one day and half a second later, so fractions
    // survive as milliseconds, and -86400 is the day before. Both members must be present with the
    // right type; a date written as text is not parsed.
    const std::pair<QByteArray, std::optional<QDateTime>> cases[] = {
        {R"({"name": "A", "date": 0})", QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())},
        {R"({"date": 86400.5, "name": "A"})", QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), QTimeZone::utc())},
        {R"({"date": -86400, "name": "A"})", QDateTime(QDate(2000, 12, 31), QTime(0, 0), QTimeZone::utc())},
        {R"({"name": "A"})", std::nullopt},
        {R"({"name": "A", "date": "2026-05-01"})", std::nullopt},
        {R"({"date": 10})", std::nullopt},
        {R"({"name": 3, "date": 10})", std::nullopt},
        {R"(["A", 10])", std::nullopt},
        {"nonsense", std::nullopt},
    };
    for (const auto& [data, date] : cases) {
        settings->set(RaceCountdownStore::key, data);
        RaceCountdownStore store(*settings);
        EXPECT_EQ(store.date(), date) << data.toStdString();
        EXPECT_EQ(store.name(), date ? QStringLiteral("A") : QString()) << data.toStdString();
        EXPECT_EQ(stored(RaceCountdownStore::key), data) << "loading leaves the stored value alone";
    }
}

TEST_F(PanelStoresTest, TheWebAddressIsStoredAsTypedAlsoWhenEmpty) {
    // Unlike the race, an empty address stays stored as an empty text and does not remove the key.
    // Spaces around the address are kept too.
    WebPageStore store(*settings);
    EXPECT_EQ(store.urlString(), QString());
    store.setUrlString(QStringLiteral("  example.org "));
    EXPECT_EQ(settings->text(WebPageStore::key), QStringLiteral("  example.org "));
    store.setUrlString(QString());
    EXPECT_TRUE(settings->contains(WebPageStore::key));
    EXPECT_EQ(settings->text(WebPageStore::key), QString());

    store.setUrlString(QStringLiteral("127.0.0.1:8080/a"));
    relaunch();
    EXPECT_EQ(WebPageStore(*settings).urlString(), QStringLiteral("127.0.0.1:8080/a"));

    // The relaunch after each set makes the store read what the file gives back, not a value still
    // held in memory.
    settings->set(WebPageStore::key, qint64(42));
    relaunch();
    EXPECT_EQ(WebPageStore(*settings).urlString(), QStringLiteral("42")) << "a number reads as its decimal text";
    settings->set(WebPageStore::key, QByteArray("bytes"));
    relaunch();
    EXPECT_EQ(WebPageStore(*settings).urlString(), QString()) << "anything else reads as empty";
}

}  // namespace
