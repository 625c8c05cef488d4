/*
 * Keeps the set of shown panels in memory and writes it out whole on each assignment. Both toggles
 * end in setVisible, which stores, saves and then signals, so a listener finds the new set already
 * saved. The set is ordered by enum value, so names and saved array follow the declaration order
 * whatever the order of toggling.
 */
#include "Extras/ExtrasStore.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "Support/Settings.hpp"

const QString ExtrasStore::key = QStringLiteral("extraPanels.v1");

ExtrasStore::ExtrasStore(Settings& settings, QObject* parent) : QObject(parent), settings_(settings) {
    QJsonParseError error;
    const QJsonDocument stored = QJsonDocument::fromJson(settings_.value(SettingKey<QByteArray>{key, {}}), &error);
    // Empty data is a parse error too, so a first launch ends here with no panel shown.
    if (error.error != QJsonParseError::NoError || !stored.isArray()) return;
    const QJsonArray array = stored.array();
    // One element that is not text drops the whole array, while an unknown name is merely skipped
    // below: ["countdown", "x"] shows the countdown, ["countdown", 1] shows nothing.
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isString(); })) return;
    const auto& offered = offeredExtraPanelIDs();
    for (const QJsonValue& value : array) {
        const auto id = extraPanelIDFromRawValue(value.toString());
        if (id && std::find(offered.begin(), offered.end(), *id) != offered.end()) visible_.insert(*id);
    }
}

void ExtrasStore::setVisible(std::set<ExtraPanelID> visible) {
    // Compared before the move, which replaces the old set.
    const bool changed = visible != visible_;
    visible_ = std::move(visible);
    save();
    if (changed) emit visibleChanged();
}

QStringList ExtrasStore::visibleNames() const {
    QStringList names;
    for (ExtraPanelID id : visible_) names << extraPanelRawValue(id);
    return names;
}

void ExtrasStore::toggle(ExtraPanelID id) {
    std::set<ExtraPanelID> next = visible_;
    // erase returns how many it removed, so 0 means the panel was hidden.
    if (!next.erase(id)) next.insert(id);
    setVisible(std::move(next));
}

void ExtrasStore::toggle(const QString& raw) {
    if (const auto id = extraPanelIDFromRawValue(raw)) toggle(*id);
}

QString ExtrasStore::title(const QString& raw) const {
    const auto id = extraPanelIDFromRawValue(raw);
    return id ? extraPanelTitle(*id) : QString();
}

QString ExtrasStore::glyph(const QString& raw) const {
    const auto id = extraPanelIDFromRawValue(raw);
    return id ? extraPanelGlyph(*id) : QString();
}

void ExtrasStore::save() const {
    QJsonArray array;
    for (ExtraPanelID id : visible_) array.append(extraPanelRawValue(id));
    settings_.set(key, QJsonDocument(array).toJson(QJsonDocument::Compact));
}
