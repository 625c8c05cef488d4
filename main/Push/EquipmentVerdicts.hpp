#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "equipment/device_report.hpp"
#include "equipment/equipment_device.hpp"

// The push popover's equipment section: one row per device the workout used (in the log's order), with the
// rider's verdict (✓ worked, ✕ did not, or blank) and a note for a device that failed. The verdicts and notes
// are kept by device id for as long as the window lives, until `clear`: a device used again in a later workout
// shows its verdict again. Rows are updated in place, so a note's text field is never rebuilt while typed in.
class EquipmentVerdicts : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the push popover")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, RolesRole, VerdictRole, NoteRole };
    // A verdict as the view reads it.
    enum Verdict { Blank = -1, Failed = 0, Worked = 1 };
    Q_ENUM(Verdict)

    // The longest note kept, in characters as the user sees them.
    static constexpr int noteLimit = 200;

    using QAbstractListModel::QAbstractListModel;

    // The devices of the workout; rows of devices still listed keep their place.
    void setDevices(std::vector<equipment::EquipmentDevice> devices);
    int count() const { return static_cast<int>(devices_.size()); }

    // A key of a device row: pressing the selected key makes the device blank again, another key sets its value.
    Q_INVOKABLE void press(const QString& id, bool worked);
    // The device's note as typed, cut to `noteLimit`; the note stays when the verdict changes.
    Q_INVOKABLE void setNote(const QString& id, const QString& note);
    // Every device of the workout with its verdict (none when blank) and note (empty when none).
    std::vector<equipment::EquipmentVerdict> verdicts() const;
    // Every verdict and note is forgotten.
    void clear();

    // "speed · incline · distance": the roles as words.
    static QString roleText(const std::vector<equipment::EquipmentRole>& roles);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void rowChanged(const QString& id, const QList<int>& roles);

    std::vector<equipment::EquipmentDevice> devices_;
    QHash<QString, bool> worked_;
    QHash<QString, QString> notes_;
};
