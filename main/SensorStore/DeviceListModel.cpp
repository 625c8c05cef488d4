/*
 * Holds the rows that Qt views read through data() and brings them to a new target list in small
 * steps. update() first drops the rows whose id is gone, then walks the target from the top and
 * inserts, moves or refreshes one row at a time. Each structural change to rows_ sits between its
 * begin and end call, which is what lets views keep their delegates and selection in step with the
 * rows.
 */
#include "SensorStore/DeviceListModel.hpp"

#include <algorithm>

int DeviceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
    case IdRole: return row.id;
    case Qt::DisplayRole:
    case NameRole: return row.name;
    case LinkRole: return QVariant::fromValue(row.link);
    case DetailRole: return row.detail;
    case SimulatedRole: return row.simulated;
    default: return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const {
    return {{IdRole, "deviceId"}, {NameRole, "name"}, {LinkRole, "link"}, {DetailRole, "detail"}, {SimulatedRole, "simulated"}};
}

void DeviceListModel::update(const std::vector<Row>& target) {
    const auto indexOf = [](const std::vector<Row>& rows, const QString& id, size_t from) {
        for (size_t i = from; i < rows.size(); ++i) {
            if (rows[i].id == id) return static_cast<int>(i);
        }
        return -1;
    };
    // Rows whose device is gone.
    for (int i = static_cast<int>(rows_.size()) - 1; i >= 0; --i) {
        if (indexOf(target, rows_[static_cast<size_t>(i)].id, 0) < 0) {
            beginRemoveRows({}, i, i);
            rows_.erase(rows_.begin() + i);
            endRemoveRows();
        }
    }
    // Before step i, the rows above i already equal the target, so the search starts at i and a
    // row found elsewhere can only move up. From A B C to C A D: B was removed above, C moves from
    // 1 to 0, A stays at 1, D is inserted at 2.
    for (size_t i = 0; i < target.size(); ++i) {
        const int at = indexOf(rows_, target[i].id, i);
        const int row = static_cast<int>(i);
        if (at < 0) {
            beginInsertRows({}, row, row);
            rows_.insert(rows_.begin() + row, target[i]);
            endInsertRows();
            continue;
        }
        if (at != row) {
            beginMoveRows({}, at, at, {}, row);
            Row moving = std::move(rows_[static_cast<size_t>(at)]);
            rows_.erase(rows_.begin() + at);
            rows_.insert(rows_.begin() + row, std::move(moving));
            endMoveRows();
        }
        if (!(rows_[i] == target[i])) {
            rows_[i] = target[i];
            // Without a list of roles, views take every role of the row as changed.
            emit dataChanged(index(row), index(row));
        }
    }
}
