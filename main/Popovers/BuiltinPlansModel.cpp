/*
 * Shows a fixed, process-wide list of plans as rows and asks the workout controls at each read
 * whether a plan fits. As rows are never added or removed, a change in the controls only announces
 * the fits role over the whole range.
 */
#include "Popovers/BuiltinPlansModel.hpp"

#include "Popovers/PopoverSeams.hpp"
#include "plan/builtin_plans.hpp"

BuiltinPlansModel::BuiltinPlansModel(const WorkoutControls& controls, QObject* parent)
    : QAbstractListModel(parent), controls_(controls) {
    connect(&controls, &WorkoutControls::changed, this,
            [this] { emit dataChanged(index(0), index(rowCount() - 1), {FitsRole}); });
}

const std::vector<std::shared_ptr<plan::WorkoutPlan>>& BuiltinPlansModel::plans() {
    // Built on the first call. PlanSection::startBuiltin indexes this same list, so a row number
    // means the same plan in both places.
    static const std::vector<std::shared_ptr<plan::WorkoutPlan>> builtins = plan::builtin_plans();
    return builtins;
}

int BuiltinPlansModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(plans().size()); }

QVariant BuiltinPlansModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || std::size_t(index.row()) >= plans().size()) return {};
    const plan::WorkoutPlan& plan = *plans()[std::size_t(index.row())];
    switch (role) {
    case NameRole: return QString::fromStdString(plan.name());
    case FitsRole: return controls_.fits(plan);
    default: return {};
    }
}

QHash<int, QByteArray> BuiltinPlansModel::roleNames() const { return {{NameRole, "name"}, {FitsRole, "fits"}}; }
