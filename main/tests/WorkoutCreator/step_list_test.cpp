// The step list's edits of a draft and the rows it shows, updated in place.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "WorkoutCreator/StepListEditing.hpp"
#include "WorkoutCreator/StepRowsModel.hpp"
#include "draft_support.hpp"

namespace {

using step_list::Field;

// Builds small drafts by hand, applies step_list edits to them and checks either the draft itself
// or the flat rows that StepRowsModel derives from it. A draft is a list of entries, and an entry
// is a lone step or a block that holds a repeat count and several steps; in the model a block
// takes one row for its head and one for each of its steps. Edits address entries and steps by id,
// so ids or entries are copied before an edit that shifts positions. The model follows the draft
// only through update(), which therefore comes after an edit and before its rows are read.
DraftEntry singleOf(DraftStep step) { return DraftEntry{.steps = {std::move(step)}}; }
DraftEntry blockOf(std::vector<DraftStep> steps, std::string count = "5") {
    return DraftEntry{.isBlock = true, .repeatCount = std::move(count), .steps = std::move(steps)};
}

// Reads one role over all rows as text, so a single expectation covers a whole column: numbers
// compare as digits and booleans as "true" or "false".
QStringList column(const StepRowsModel& rows, int role) {
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i) out << rows.data(rows.index(i), role).toString();
    return out;
}

TEST(StepListEditing, StepsAreNumberedAcrossBlocks) {
    CountingIds ids;
    DraftPlan draft{.entries = {singleOf({}), blockOf({DraftStep{}, DraftStep{}}), singleOf({})}};
    StepRowsModel rows;
    rows.update(draft);
    // Three entries give five rows. The block's head has an empty number and the count runs on
    // through its steps, so the step after the block is 4.
    EXPECT_EQ(column(rows, StepRowsModel::NumberRole), (QStringList{"1", "", "2", "3", "4"}));
    EXPECT_EQ(column(rows, StepRowsModel::KindRole), (QStringList{"step", "block", "blockStep", "blockStep", "step"}));
    EXPECT_EQ(step_list::ordinal(draft, draft.entries[2].steps[0].id), 4);
    // An id that belongs to no step yields 0, which no real step can have because numbers begin at
    // 1.
    EXPECT_EQ(step_list::ordinal(draft, DraftId{}), 0);
}

TEST(StepListEditing, MovesStayInsideTheListAndBlocksMoveWhole) {
    CountingIds ids;
    DraftPlan draft{.entries = {singleOf({}), blockOf({DraftStep{}, DraftStep{}}), singleOf({})}};
    const std::vector<DraftEntry> before = draft.entries;
    // The first entry cannot go up, the last cannot go down, and an unknown id moves nothing. The
    // ids come from the copy, which also serves as the expected result.
    step_list::move(draft, before.front().id, -1);
    step_list::move(draft, before.back().id, +1);
    step_list::move(draft, DraftId{}, +1);
    EXPECT_EQ(draft.entries, before);
    // The block trades places with the one entry after it, so 0, 1, 2 becomes 0, 2, 1 with its
    // steps still inside.
    step_list::move(draft, before[1].id, +1);
    EXPECT_EQ(draft.entries, (std::vector<DraftEntry>{before[0], before[2], before[1]}));
}

TEST(StepListEditing, DuplicatesGetNewIdsAndStayIndependent) {
    CountingIds ids;
    DraftStep miles{.duration = "1.5", .miles = true};
    DraftPlan draft{.sport = plan::PlanSport::Run, .entries = {blockOf({DraftStep{.name = "a"}, miles}, "4")}};
    step_list::duplicate(draft, draft.entries[0].id);
    ASSERT_EQ(draft.entries.size(), 2u);
    EXPECT_NE(draft.entries[1].id, draft.entries[0].id);
    EXPECT_NE(draft.entries[1].steps[0].id, draft.entries[0].steps[0].id);
    // The ids have to differ, so they are stripped from both sides before the rest of the two
    // blocks is compared.
    EXPECT_EQ(withoutIds(DraftPlan{.entries = {draft.entries[1]}}), withoutIds(DraftPlan{.entries = {draft.entries[0]}}));
    EXPECT_TRUE(draft.entries[1].steps[1].miles);
    // The original block holds steps 1 and 2, so the copy placed after it begins at 3.
    EXPECT_EQ(step_list::ordinal(draft, draft.entries[1].steps[0].id), 3);
    step_list::setField(draft, draft.entries[1].id, draft.entries[1].steps[0].id, Field::Name, "b");
    EXPECT_EQ(draft.entries[0].steps[0].name, "a");
    EXPECT_EQ(draft.entries[1].steps[0].name, "b");
}

TEST(StepListEditing, RemovingTheLastStepOfABlockRemovesTheBlock) {
    CountingIds ids;
    DraftPlan draft{.entries = {blockOf({DraftStep{}, DraftStep{}})}};
    // The copy keeps the ids of the block and both steps usable after the draft has dropped them.
    const DraftEntry block = draft.entries[0];
    step_list::removeStep(draft, block.id, block.steps[0].id);
    ASSERT_EQ(draft.entries.size(), 1u);
    EXPECT_EQ(draft.entries[0].steps.size(), 1u);
    // A block never stays behind without steps here: taking its last one removes the entry too.
    step_list::removeStep(draft, block.id, block.steps[1].id);
    EXPECT_TRUE(draft.entries.empty());
    step_list::removeStep(draft, block.id, block.steps[1].id);  // gone already
    EXPECT_TRUE(draft.entries.empty());
}

TEST(StepListEditing, TheRampFillsAnEmptyEndOnceAndKeepsItWhenTurnedOff) {
    CountingIds ids;
    DraftPlan draft{.entries = {singleOf(DraftStep{.watts = "200"})}};
    const DraftId entry = draft.entries[0].id;
    const DraftId step = draft.entries[0].steps[0].id;
    // Turning the ramp on fills both ends, not just the one in use: the watts end takes the
    // start's 200, and the pace end gets a value as well.
    step_list::toggleRamp(draft, entry, step);
    EXPECT_EQ(draft.entries[0].steps[0].toWatts, "200");
    EXPECT_EQ(draft.entries[0].steps[0].toPace, "9:30");
    step_list::setField(draft, entry, step, Field::ToWatts, "250");
    // Off and on again. An end that already has text is left alone; a second fill would bring back
    // 200.
    step_list::toggleRamp(draft, entry, step);
    step_list::toggleRamp(draft, entry, step);
    EXPECT_TRUE(draft.entries[0].steps[0].ramp);
    EXPECT_EQ(draft.entries[0].steps[0].toWatts, "250");
}

TEST(StepListEditing, AddKeysAppendAtTheEnd) {
    CountingIds ids;
    DraftPlan draft{.entries = {blockOf({DraftStep{}})}};
    // A block step needs its block's id, while the other two calls append to the draft, so entries
    // 1 and 2 follow the order of the calls.
    step_list::addBlockStep(draft, draft.entries[0].id);
    step_list::addStep(draft);
    step_list::addBlock(draft);
    ASSERT_EQ(draft.entries.size(), 3u);
    EXPECT_EQ(draft.entries[0].steps.size(), 2u);
    EXPECT_FALSE(draft.entries[1].isBlock);
    // A new step equals a default one in everything but its id, so the id is borrowed for the
    // comparison.
    EXPECT_EQ(draft.entries[1].steps, std::vector<DraftStep>{DraftStep{.id = draft.entries[1].steps[0].id}});
    const DraftEntry& block = draft.entries[2];
    EXPECT_TRUE(block.isBlock);
    // A new block is not empty: it starts with 3 repeats and two filled steps.
    EXPECT_EQ(block.repeatCount, "3");
    ASSERT_EQ(block.steps.size(), 2u);
    EXPECT_EQ(block.steps[0].name, "Work");
    EXPECT_EQ(block.steps[0].watts, "260");
    EXPECT_EQ(block.steps[1].duration, "2:00");
    EXPECT_EQ(block.steps[1].pace, "9:30");
}

TEST(StepRowsModel, TypingChangesOneRowInPlaceAndMovesKeepRows) {
    CountingIds ids;
    DraftPlan draft{.entries = {singleOf({}), blockOf({DraftStep{}, DraftStep{}}), singleOf({})}};
    StepRowsModel rows;
    // The tester follows the model's signals and aborts on an inconsistent one, so it is attached
    // before the first rows go in.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.update(draft);
    // The spies start after the first fill, so its insertions are not counted.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&rows, &QAbstractItemModel::rowsMoved);

    // Row 0 is the lone step, row 1 the block's head, rows 2 and 3 its steps, so this edit belongs
    // to row 3.
    draft.entries[1].steps[1].watts = "2";
    rows.update(draft);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 3);
    EXPECT_EQ(rows.data(rows.index(3), StepRowsModel::WattsRole).toString(), QStringLiteral("2"));

    const QStringList keysBefore = column(rows, StepRowsModel::StepRole);
    step_list::move(draft, draft.entries[2].id, -1);  // the last step goes above the block
    rows.update(draft);
    // Numbers are worked out anew by position, while the step keys travel with their rows: old row
    // 4 lands at 1 and the block's three rows shift down by one.
    EXPECT_EQ(column(rows, StepRowsModel::NumberRole), (QStringList{"1", "2", "", "3", "4"}));
    EXPECT_EQ(column(rows, StepRowsModel::StepRole),
              (QStringList{keysBefore[0], keysBefore[4], keysBefore[1], keysBefore[2], keysBefore[3]}));

    step_list::addStep(draft);
    rows.update(draft);
    step_list::removeEntry(draft, draft.entries[0].id);
    rows.update(draft);
    // Five rows, plus the added step, less the removed lone one. No reset is allowed, since a
    // reset would make a view rebuild every row.
    EXPECT_EQ(rows.rowCount(), 5);
    EXPECT_EQ(reset.size(), 0);
    // The sum is checked because a move may also be reported as a removal and an insertion; the
    // three edits need at least one signal each.
    EXPECT_GE(moved.size() + inserted.size() + removed.size(), 3);
}

TEST(StepRowsModel, BlockStepsKnowTheirPlaceAndTheLastOneClosesTheBlock) {
    CountingIds ids;
    DraftPlan draft{.entries = {singleOf({}), blockOf({DraftStep{}, DraftStep{}}), singleOf({})}};
    StepRowsModel rows;
    rows.update(draft);
    // Places count from 0 within the block; its head and the lone steps have -1.
    EXPECT_EQ(column(rows, StepRowsModel::PlaceInBlockRole), (QStringList{"-1", "-1", "0", "1", "-1"}));
    EXPECT_EQ(column(rows, StepRowsModel::EndsBlockRole), (QStringList{"false", "false", "false", "true", "false"}));

    // A step added to the block moves the block's end: the former last row changes, in place.
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    step_list::addBlockStep(draft, draft.entries[1].id);
    rows.update(draft);
    EXPECT_EQ(column(rows, StepRowsModel::PlaceInBlockRole), (QStringList{"-1", "-1", "0", "1", "2", "-1"}));
    EXPECT_EQ(column(rows, StepRowsModel::EndsBlockRole),
              (QStringList{"false", "false", "false", "false", "true", "false"}));
    // Positions are those after the insertion: the new step takes row 4 and is announced as
    // inserted, so it is absent here, and the lone step slides from row 4 to 5.
    QList<int> changedRows;  // the former last step, and the step after the block renumbered
    for (const QList<QVariant>& signal : changed) changedRows << signal[0].value<QModelIndex>().row();
    EXPECT_EQ(changedRows, (QList<int>{3, 5}));
}

}  // namespace
