#pragma once
#include <QAbstractListModel>
#include <QStringList>

class WorkoutControls;

// The plan files the plan section lists, one row per file in the library's order. The edit and delete keys
// follow the workout live (rows updated in place); the list itself changes only when it is replaced.
class PlanFilesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, TitleRole, ZwoRole, EditableRole, DeletableRole };

    explicit PlanFilesModel(const WorkoutControls& controls, QObject* parent = nullptr);

    void setPaths(QStringList paths);
    const QStringList& paths() const { return paths_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const WorkoutControls& controls_;
    QStringList paths_;
};
