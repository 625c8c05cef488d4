#pragma once
#include <QAbstractListModel>
#include <memory>
#include <vector>

#include "plan/workout_plan.hpp"

class WorkoutControls;

// The built-in FTP tests, one fixed row each in the core's order; a row's `fits` follows the workout live and
// the view shows a key only for a plan that fits.
class BuiltinPlansModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, FitsRole };

    explicit BuiltinPlansModel(const WorkoutControls& controls, QObject* parent = nullptr);

    // Made once for the life of the process.
    static const std::vector<std::shared_ptr<plan::WorkoutPlan>>& plans();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const WorkoutControls& controls_;
};
