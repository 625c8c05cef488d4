// The push popover's equipment rows: names and roles as shown, the ✓ and ✕ keys, the notes and the verdicts
// the report is made from.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Push/EquipmentVerdicts.hpp"
#include "support/qt_printers.hpp"

namespace {

using equipment::EquipmentRole;

// Builds a device with just the fields these tests need. The arguments are taken by value and
// moved in, so literals and temporaries can be passed directly.
equipment::EquipmentDevice device(std::string id, std::string name, std::vector<EquipmentRole> roles) {
    equipment::EquipmentDevice d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.roles = std::move(roles);
    return d;
}

// Reads a cell through data() with a role, the same way a view gets it, instead of through the
// model's own functions.
QVariant at(const EquipmentVerdicts& model, int row, EquipmentVerdicts::Role role) {
    return model.data(model.index(row), role);
}

TEST(EquipmentVerdicts, RowsShowTheNameInCapitalsAndTheRolesAsWords) {
    EquipmentVerdicts model;
    // Three cases: roles joined in the order given, a device with neither name nor roles, and the
    // treadmill roles. The empty name gets a substitute text, while empty roles simply stay empty.
    model.setDevices({device("t", "Kickr Core", {EquipmentRole::Power, EquipmentRole::Cadence, EquipmentRole::Erg}),
                      device("u", "", {}),
                      device("m", "Treadmill", {EquipmentRole::Speed, EquipmentRole::Incline, EquipmentRole::Distance})});
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(at(model, 0, EquipmentVerdicts::NameRole).toString(), "KICKR CORE");
    EXPECT_EQ(at(model, 0, EquipmentVerdicts::RolesRole).toString(), "power · cadence · ERG");
    EXPECT_EQ(at(model, 1, EquipmentVerdicts::NameRole).toString(), "UNNAMED DEVICE");
    EXPECT_EQ(at(model, 1, EquipmentVerdicts::RolesRole).toString(), "");
    EXPECT_EQ(at(model, 2, EquipmentVerdicts::RolesRole).toString(), "speed · incline · distance");
    EXPECT_EQ(EquipmentVerdicts::roleText({EquipmentRole::HeartRate, EquipmentRole::Footpod, EquipmentRole::Gearing,
                                           EquipmentRole::Controls}),
              "heart rate · footpod · gearing · controls");
}

TEST(EquipmentVerdicts, KeysSetSwitchAndClearAVerdictWhileTheNoteStays) {
    EquipmentVerdicts model;
    model.setDevices({device("a", "A", {}), device("b", "B", {})});
    // Asks the model anew on each call, so it shows the verdict after the latest key press.
    const auto verdictOf = [&](int row) { return at(model, row, EquipmentVerdicts::VerdictRole).toInt(); };

    model.press("a", true);
    EXPECT_EQ(verdictOf(0), EquipmentVerdicts::Worked);
    model.press("a", true);
    EXPECT_EQ(verdictOf(0), EquipmentVerdicts::Blank) << "pressing the selected key again clears it";
    model.press("a", true);
    model.press("a", false);
    EXPECT_EQ(verdictOf(0), EquipmentVerdicts::Failed) << "✕ after ✓ switches";

    // 250 characters go in and 200 are kept; the cut is made when the note is set, so verdicts()
    // hands out the short one too.
    model.setNote("a", QString(250, u'n'));
    EXPECT_EQ(at(model, 0, EquipmentVerdicts::NoteRole).toString().size(), 200);
    model.press("a", true);
    EXPECT_EQ(at(model, 0, EquipmentVerdicts::NoteRole).toString().size(), 200) << "the note outlives the ✕";

    const auto verdicts = model.verdicts();
    ASSERT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(verdicts[0].id, "a");
    EXPECT_EQ(verdicts[0].worked, true);
    EXPECT_EQ(verdicts[0].note, std::string(200, 'n'));
    EXPECT_EQ(verdicts[1].id, "b");
    // `worked` has three states: true, false, and no value for a device nobody marked.
    EXPECT_EQ(verdicts[1].worked, std::nullopt) << "an unmarked device is still reported, blank";
    EXPECT_EQ(verdicts[1].note, "");
}

TEST(EquipmentVerdicts, VerdictsAreKeptByDeviceAcrossWorkoutsUntilCleared) {
    EquipmentVerdicts model;
    model.setDevices({device("a", "A", {}), device("b", "B", {})});
    model.press("b", false);
    // The spies are made after the first setDevices(), so its reset is not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // Same ids in the same order, and only the name of "a" differs: one dataChanged, none for the
    // unchanged "b".
    model.setDevices({device("a", "A renamed", {}), device("b", "B", {})});
    EXPECT_EQ(resets.count(), 0) << "the same devices are updated in place";
    EXPECT_EQ(changes.count(), 1);

    // Device "b" moves from row 1 to row 0 and still has its ✕, which shows that verdicts are kept
    // by device id and not by row.
    model.setDevices({device("b", "B", {})});
    EXPECT_EQ(model.verdicts().size(), 1u) << "a device no longer in the workout is left out";
    EXPECT_EQ(model.verdicts()[0].worked, false) << "a device used again shows its verdict";

    // Forgets the verdicts but not the devices: row 0 is still there to be read, now blank.
    model.clear();
    EXPECT_EQ(model.verdicts()[0].worked, std::nullopt);
    EXPECT_EQ(at(model, 0, EquipmentVerdicts::VerdictRole).toInt(), EquipmentVerdicts::Blank);
}

}  // namespace
