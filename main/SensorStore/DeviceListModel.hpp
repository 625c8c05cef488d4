#pragma once
// The device list as views show it: one row per listed device, kept in the list's order and updated in place
// (rows move, appear and go; a row's delegate is never rebuilt for a change of its values).
#include <QAbstractListModel>
#include <vector>

#include "SensorStore/DeviceLink.hpp"

class DeviceListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QString id;
        QString name;    // as shown: cleaned of control characters; "Unnamed device" without a name
        DeviceLink link = DeviceLink::Available;
        QString detail;  // manufacturer · model · fw firmware, or empty
        bool simulated = false;
        bool operator==(const Row&) const = default;
    };
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LinkRole, DetailRole, SimulatedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to `rows` with moves, insertions, removals and value changes only.
    void update(const std::vector<Row>& rows);
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};
