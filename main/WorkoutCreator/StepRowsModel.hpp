#pragma once
// The rows of the creator's step list: a single step, a repeat block's head, or a step inside a block, in
// draft order and keyed by entry and step id. A new draft updates the rows in place (changed values, then
// moves, insertions and removals by key), so the row being typed in keeps its delegate, focus and caret.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "WorkoutCreator/DraftPlan.hpp"

class StepRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the creator")
public:
    enum Role {
        KindRole = Qt::UserRole + 1,  // "step", "block" or "blockStep"
        EntryRole,
        StepRole,
        NumberRole,  // the step's number; empty on a block's head
        NameRole,
        DurationRole,
        WattsRole,
        ToWattsRole,
        PaceRole,
        ToPaceRole,
        RampRole,
        ErgRole,
        MilesRole,
        RepeatRole,
        PlaceInBlockRole,  // a block step's 0-based place in its block; -1 outside blocks
        EndsBlockRole,     // the last step of a block, under which the block's outline closes
    };

    using QAbstractListModel::QAbstractListModel;

    void update(const DraftPlan& draft);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row {
        QString kind;
        DraftId entry;
        DraftId step;  // none on a block's head
        int number = 0;
        DraftStep values;
        QString repeat;
        int placeInBlock = -1;
        bool endsBlock = false;

        bool sameKey(const Row& other) const { return entry == other.entry && step == other.step && kind == other.kind; }
        bool operator==(const Row&) const = default;
    };
    static std::vector<Row> rowsOf(const DraftPlan& draft);

    std::vector<Row> rows_;
};
