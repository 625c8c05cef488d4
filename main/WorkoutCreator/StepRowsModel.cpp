/*
 * Flattens the nested draft into rows and brings the shown rows to that list, telling the views of
 * each change. `update` settles one position after another, so the rows before the current one
 * already match the wanted list. `data` answers from the stored rows alone, so a draft's edits
 * show only after the next `update`.
 */
#include "WorkoutCreator/StepRowsModel.hpp"

#include <algorithm>

std::vector<StepRowsModel::Row> StepRowsModel::rowsOf(const DraftPlan& draft) {
    std::vector<Row> rows;
    int number = 0;
    for (const DraftEntry& entry : draft.entries) {
        const QString repeat = QString::fromStdString(entry.repeatCount);
        // The id is given explicitly so that heads built for the same entry in two updates carry
        // the same one and do not look changed.
        if (entry.isBlock) rows.push_back(Row{QStringLiteral("block"), entry.id, DraftId{}, 0, DraftStep{.id = DraftId{}}, repeat});
        for (std::size_t place = 0; place < entry.steps.size(); ++place) {
            const DraftStep& step = entry.steps[place];
            // A single step followed by a block of two gives the numbers 1, none for the head, 2
            // and 3, with places -1, -1, 0 and 1. Only the last row ends the block.
            rows.push_back(Row{entry.isBlock ? QStringLiteral("blockStep") : QStringLiteral("step"), entry.id, step.id,
                               ++number, step, repeat, entry.isBlock ? int(place) : -1,
                               entry.isBlock && place + 1 == entry.steps.size()});
        }
    }
    return rows;
}

void StepRowsModel::update(const DraftPlan& draft) {
    std::vector<Row> next = rowsOf(draft);
    for (int i = 0; i < int(next.size()); ++i) {
        const Row& wanted = next[std::size_t(i)];
        if (i < int(rows_.size()) && rows_[std::size_t(i)].sameKey(wanted)) {
            // Same key but other content, such as an edited text or a number shifted by an
            // insertion above: the row stays and only its data is announced.
            if (!(rows_[std::size_t(i)] == wanted)) {
                rows_[std::size_t(i)] = wanted;
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        // The rows before `i` are settled, so the search starts at `i`.
        const auto found = std::find_if(rows_.begin() + i, rows_.end(), [&](const Row& r) { return r.sameKey(wanted); });
        if (found != rows_.end()) {
            const int from = int(found - rows_.begin());
            // Row `i` itself failed the key test, so `from` is always greater than `i`. The move
            // goes upwards, and the target needs no correction for the row taken out.
            beginMoveRows({}, from, from, {}, i);
            Row moved = std::move(*found);
            rows_.erase(found);
            rows_.insert(rows_.begin() + i, std::move(moved));
            endMoveRows();
            if (!(rows_[std::size_t(i)] == wanted)) {
                rows_[std::size_t(i)] = wanted;
                emit dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            rows_.insert(rows_.begin() + i, wanted);
            endInsertRows();
        }
    }
    // Rows no longer wanted have been pushed to the tail by now. From A, B, C to A, C, the C moves
    // to place 1 and B is cut off here.
    if (rows_.size() > next.size()) {
        beginRemoveRows({}, int(next.size()), int(rows_.size()) - 1);
        rows_.resize(next.size());
        endRemoveRows();
    }
}

// A flat list: rows have no children, so a valid parent has none to count.
int StepRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant StepRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const Row& row = rows_[std::size_t(index.row())];
    const DraftStep& s = row.values;
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };
    switch (role) {
        case KindRole: return row.kind;
        case EntryRole: return QString::fromStdString(row.entry.text());
        // A head has no step, so it answers an empty text, not the text of its empty id.
        case StepRole: return row.kind == QStringLiteral("block") ? QString() : QString::fromStdString(row.step.text());
        case NumberRole: return row.number > 0 ? QString::number(row.number) : QString();
        case NameRole: return text(s.name);
        case DurationRole: return text(s.duration);
        case WattsRole: return text(s.watts);
        case ToWattsRole: return text(s.toWatts);
        case PaceRole: return text(s.pace);
        case ToPaceRole: return text(s.toPace);
        case RampRole: return s.ramp;
        case ErgRole: return s.erg;
        case MilesRole: return s.miles;
        case RepeatRole: return row.repeat;
        case PlaceInBlockRole: return row.placeInBlock;
        case EndsBlockRole: return row.endsBlock;
        default: return {};
    }
}

// QML delegates bind to these names, so renaming one breaks them without a C++ error.
QHash<int, QByteArray> StepRowsModel::roleNames() const {
    return {{KindRole, "kind"},         {EntryRole, "entryId"},   {StepRole, "stepId"},   {NumberRole, "number"},
            {NameRole, "name"},         {DurationRole, "duration"}, {WattsRole, "watts"}, {ToWattsRole, "toWatts"},
            {PaceRole, "pace"},         {ToPaceRole, "toPace"},   {RampRole, "ramp"},     {ErgRole, "erg"},
            {MilesRole, "miles"},       {RepeatRole, "repeatCount"}, {PlaceInBlockRole, "placeInBlock"},
            {EndsBlockRole, "endsBlock"}};
}
