/*
 * Lists equipment devices as model rows and collects a worked-or-failed verdict and a note for
 * each. Verdicts and notes are kept by device id, apart from the device list, so they outlast a
 * new list and apply again when the same id returns. Edits go in through press and setNote, and
 * verdicts() joins them with the current devices.
 */
#include "Push/EquipmentVerdicts.hpp"

#include <QStringList>
#include <algorithm>

#include "Support/Graphemes.hpp"

namespace {

QString roleWord(equipment::EquipmentRole role) {
    using R = equipment::EquipmentRole;
    switch (role) {
    case R::Power: return QStringLiteral("power");
    case R::Cadence: return QStringLiteral("cadence");
    case R::Speed: return QStringLiteral("speed");
    case R::Incline: return QStringLiteral("incline");
    case R::Distance: return QStringLiteral("distance");
    case R::HeartRate: return QStringLiteral("heart rate");
    case R::Footpod: return QStringLiteral("footpod");
    case R::Erg: return QStringLiteral("ERG");
    case R::Gearing: return QStringLiteral("gearing");
    case R::Controls: return QStringLiteral("controls");
    }
    // Reached only for a value outside the listed roles, which gives an empty word.
    return {};
}

// True for the same ids in the same order. Given both end iterators, std::equal also returns false
// for different lengths instead of reading past the shorter list.
bool sameIds(const std::vector<equipment::EquipmentDevice>& a, const std::vector<equipment::EquipmentDevice>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) { return x.id == y.id; });
}

}  // namespace

void EquipmentVerdicts::setDevices(std::vector<equipment::EquipmentDevice> devices) {
    if (devices == devices_) return;
    if (sameIds(devices, devices_)) {
        devices_ = std::move(devices);
        // Rows keep their places, so a data change will do where a reset would make the view
        // rebuild them. The list has at least one row here, since two empty lists are equal and
        // have already returned.
        emit dataChanged(index(0), index(count() - 1), {NameRole, RolesRole});
        return;
    }
    // Taken before the move, so that replacing one device with another resets the model without
    // announcing a new count.
    const int before = count();
    beginResetModel();
    devices_ = std::move(devices);
    endResetModel();
    if (count() != before) emit countChanged();
}

void EquipmentVerdicts::press(const QString& id, bool worked) {
    // Pressing the verdict already set takes it back: worked twice leaves the row blank, while
    // worked and then failed leaves it failed.
    const auto it = worked_.constFind(id);
    if (it != worked_.cend() && *it == worked) worked_.remove(id);
    else worked_.insert(id, worked);
    rowChanged(id, {VerdictRole});
}

void EquipmentVerdicts::setNote(const QString& id, const QString& note) {
    // Cut to the limit before the comparison, so text added beyond it compares equal to the stored
    // note and signals nothing.
    const QString kept = leadingGraphemes(note, noteLimit);
    if (notes_.contains(id) && notes_.value(id) == kept) return;
    notes_.insert(id, kept);
    rowChanged(id, {NoteRole});
}

std::vector<equipment::EquipmentVerdict> EquipmentVerdicts::verdicts() const {
    std::vector<equipment::EquipmentVerdict> out;
    for (const auto& device : devices_) {
        const QString id = QString::fromStdString(device.id);
        // Each current device gets an entry, even an untouched one, with no worked value and an
        // empty note. Input kept for ids that have left the list is not reported.
        equipment::EquipmentVerdict verdict{device.id, std::nullopt, notes_.value(id).toStdString()};
        if (const auto it = worked_.constFind(id); it != worked_.cend()) verdict.worked = *it;
        out.push_back(std::move(verdict));
    }
    return out;
}

void EquipmentVerdicts::clear() {
    worked_.clear();
    notes_.clear();
    // Without rows the last index would be index(-1), which is invalid, hence the test.
    if (count() > 0) emit dataChanged(index(0), index(count() - 1), {VerdictRole, NoteRole});
}

QString EquipmentVerdicts::roleText(const std::vector<equipment::EquipmentRole>& roles) {
    QStringList words;
    for (const auto role : roles) words << roleWord(role);
    return words.join(QStringLiteral(" · "));
}

int EquipmentVerdicts::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant EquipmentVerdicts::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const auto& device = devices_[static_cast<size_t>(index.row())];
    const QString id = QString::fromStdString(device.id);
    switch (role) {
    case IdRole: return id;
    case NameRole:
        return device.name.empty() ? QStringLiteral("UNNAMED DEVICE") : QString::fromStdString(device.name).toUpper();
    case RolesRole: return roleText(device.roles);
    case VerdictRole: {
        // A missing entry is the third state, Blank, beside the two stored values.
        const auto it = worked_.constFind(id);
        return static_cast<int>(it == worked_.cend() ? Blank : (*it ? Worked : Failed));
    }
    case NoteRole: return notes_.value(id);
    }
    return {};
}

QHash<int, QByteArray> EquipmentVerdicts::roleNames() const {
    return {{IdRole, "deviceId"}, {NameRole, "name"}, {RolesRole, "roles"}, {VerdictRole, "verdict"}, {NoteRole, "note"}};
}

void EquipmentVerdicts::rowChanged(const QString& id, const QList<int>& roles) {
    for (int row = 0; row < count(); ++row) {
        // The loop goes on after a match, so rows that share an id are all refreshed. An id not in
        // the list signals nothing, though its verdict or note has been stored.
        if (QString::fromStdString(devices_[static_cast<size_t>(row)].id) == id) emit dataChanged(index(row), index(row), roles);
    }
}
