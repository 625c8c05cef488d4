/*
 * Drives a PanelsModel with hand-filled readings and no window, and checks what a view would get
 * from it: the signals it receives, what the roles return and where the controls lead. A test
 * changes fields of the fixture, calls update() to pass them all to the model, and then reads rows
 * back by panel kind. Changed fields mean nothing to the checks until that call.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Panels/PanelsModel.hpp"
#include "SensorStore/SensorSnapshot.hpp"

namespace {

struct Fixture {
    PanelsModel model;
    SensorSnapshot snapshot;
    ErgReadout erg;
    DistanceUnits units;
    StepSound sound;
    ClockPeek peek;
    void update() { model.update(snapshot, erg, units, sound, peek); }
    // The integer value of a PanelID is its row, so a kind can be looked up without a search; this
    // holds only while rows are neither inserted nor removed.
    QVariant value(PanelID id, PanelsModel::Role role) { return model.data(model.index(static_cast<int>(id)), role); }
};

TEST(PanelsModelTest, RowsStayAndOnlyChangedRowsAreSignalled) {
    Fixture f;
    EXPECT_EQ(f.model.rowCount(), 11);
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&f.model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&f.model, &QAbstractItemModel::rowsRemoved);

    f.update();
    // The model already looks as it does for empty readings, so even the first update is silent.
    EXPECT_EQ(changed.count(), 0);

    f.snapshot.hasPower = true;
    f.snapshot.powerDisplayWatts = 200;
    f.update();
    ASSERT_EQ(changed.count(), 1);
    // The arguments of dataChanged are the first index, the last index and the roles, so [0][0] is
    // the changed row and [0][2] below is the role list.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), static_cast<int>(PanelID::power));
    EXPECT_EQ(f.value(PanelID::power, PanelsModel::ShownRole), true);
    EXPECT_EQ(f.value(PanelID::power, PanelsModel::ValueRole), QStringLiteral("200"));

    f.update();  // the same look again: nothing to tell
    EXPECT_EQ(changed.count(), 1);
    f.snapshot.powerDisplayWatts = 201;
    f.update();
    ASSERT_EQ(changed.count(), 2);
    // A new reading names only its role, so that the views redraw only the value; a row that appears or
    // goes names none, which means every role.
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>());
    EXPECT_EQ(changed[1][2].value<QList<int>>(), QList<int>{PanelsModel::ValueRole});
    f.snapshot.hasPower = false;
    f.update();
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed[2][2].value<QList<int>>(), QList<int>());
    EXPECT_EQ(f.value(PanelID::power, PanelsModel::ShownRole), false);
    // A hidden row gives an invalid QVariant, not an empty text or the last reading of 201.
    EXPECT_FALSE(f.value(PanelID::power, PanelsModel::ValueRole).isValid());
    EXPECT_EQ(f.model.rowCount(), 11);
    // Counts cannot be negative, so a sum of 0 proves that none of the three signals came.
    EXPECT_EQ(reset.count() + inserted.count() + removed.count(), 0);
    EXPECT_EQ(f.value(PanelID::heartRate, PanelsModel::NameRole), QStringLiteral("Heart rate"));
    EXPECT_EQ(f.value(PanelID::heartRate, PanelsModel::PanelIdRole), QStringLiteral("heartRate"));
}

TEST(PanelsModelTest, ControlsReachTheCallbacksEvenWhenTheyBringNewReadings) {
    Fixture f;
    int shifts = 0;
    f.erg.available = true;
    f.erg.gear = 5;
    // Shifting publishes new readings at once, replacing the row whose nudge is running.
    f.erg.onShift = [&](int d) {
        shifts += d;
        // The gear goes 5, 6, 7, 6 while the directions add up to 1. The optional is dereferenced,
        // so the gear has to be set before the first nudge.
        f.erg.gear = *f.erg.gear + d;
        f.update();
    };
    f.update();
    f.model.nudge(static_cast<int>(PanelID::erg), 1);
    f.model.nudge(static_cast<int>(PanelID::erg), 1);
    f.model.nudge(static_cast<int>(PanelID::erg), -1);
    EXPECT_EQ(shifts, 1);
    EXPECT_EQ(f.value(PanelID::erg, PanelsModel::ValueRole), QStringLiteral("6"));

    // Rows without the control, and rows out of range, do nothing.
    f.model.toggle(static_cast<int>(PanelID::erg));
    f.model.selectSegment(static_cast<int>(PanelID::pace), 0);
    f.model.peekHold(42, true);
    f.model.nudge(-1, 1);

    bool km = false;
    f.units.setKm = [&](bool on) { km = on; };
    f.snapshot.hasDistance = true;
    // The new callback and the distance reading both have to reach the model before the segment is
    // chosen.
    f.update();
    f.model.selectSegment(static_cast<int>(PanelID::mileage), 1);
    EXPECT_TRUE(km);
    const QVariantMap segments = f.value(PanelID::mileage, PanelsModel::SegmentsRole).toMap();
    EXPECT_EQ(segments["labels"].toStringList(), (QStringList{"MI", "KM"}));
    // The callback set only the local flag and no update followed, so MI is still selected: the
    // selection follows the readings, not the click.
    EXPECT_EQ(segments["selected"], 0);
}

TEST(PanelsModelTest, SectionsAreListsOfMaps) {
    PanelSection section{"steps", "Steps", "1/2", {{0, "Warmup", "10:00 \u00B7 100 W", PanelSectionRow::State::current},
                                                   {1, "Step 2", "5:00 \u00B7 200 W", PanelSectionRow::State::plain}}};
    const QVariantList list = PanelsModel::sectionsValue({section}).toList();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap map = list[0].toMap();
    EXPECT_EQ(map["id"], QStringLiteral("steps"));
    const QVariantList rows = map["rows"].toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["state"], QStringLiteral("current"));
    EXPECT_EQ(rows[1].toMap()["label"], QStringLiteral("Step 2"));
}

}  // namespace
