/*
 * Keeps the list of plan paths it is given and derives the titles and key states from path and
 * workout at each read. The list is replaced as a whole, while a workout change only refreshes the
 * two key roles.
 */
#include "Popovers/PlanFilesModel.hpp"

#include "PlanLibrary/PlanLibrary.hpp"
#include "Popovers/PopoverSeams.hpp"

PlanFilesModel::PlanFilesModel(const WorkoutControls& controls, QObject* parent)
    : QAbstractListModel(parent), controls_(controls) {
    connect(&controls, &WorkoutControls::changed, this, [this] {
        // With no rows the last index would be row -1, which is invalid, so nothing is announced.
        if (!paths_.isEmpty()) emit dataChanged(index(0), index(int(paths_.size()) - 1), {EditableRole, DeletableRole});
    });
}

void PlanFilesModel::setPaths(QStringList paths) {
    // The swap has to stay between the two reset calls, so that views drop their old rows before
    // reading the new ones.
    beginResetModel();
    paths_ = std::move(paths);
    endResetModel();
}

int PlanFilesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(paths_.size()); }

QVariant PlanFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= paths_.size()) return {};
    const QString& path = paths_[index.row()];
    const bool zwo = PlanLibrary::isZwo(path);
    switch (role) {
    case PathRole: return path;
    case TitleRole: return PlanLibrary::fallbackName(path);
    case ZwoRole: return zwo;
    // A Zwift file is never editable but can still be deleted while no workout is active.
    case EditableRole: return !zwo && !controls_.workoutActive();
    case DeletableRole: return !controls_.workoutActive();
    default: return {};
    }
}

QHash<int, QByteArray> PlanFilesModel::roleNames() const {
    return {{PathRole, "path"}, {TitleRole, "title"}, {ZwoRole, "zwo"}, {EditableRole, "editable"},
            {DeletableRole, "deletable"}};
}
