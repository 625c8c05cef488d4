/*
 * Holds the panels' places, the set of removed panels and the toolbar, and keeps each under its
 * own settings key. Construction loads all three, falling back to defaults where stored data is
 * missing or refused. Afterwards the setters for these three change the value in memory, signal it
 * and then save it, so listeners run before the setting is written. Customizing mode is kept in
 * memory only.
 */
#include "Layout/LayoutStore.hpp"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "Support/AppLog.hpp"
#include "Support/Settings.hpp"

const QString LayoutStore::panelsKey = QStringLiteral("panelLayout.v1");
const QString LayoutStore::removedKey = QStringLiteral("panelRemoved.v1");
const QString LayoutStore::toolbarKey = QStringLiteral("toolbar.v1");

namespace {

std::optional<QJsonValue> parseJson(const QByteArray& data) {
    QJsonParseError error;
    // Wrapped, so that a bare value (a number, a text) parses too and is then refused by its reader.
    const QJsonDocument document = QJsonDocument::fromJson("[" + data + "]", &error);
    // Empty data wraps to "[]" with no element and "1,2" to one with two; the size test refuses
    // both.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) return std::nullopt;
    return document.array().at(0);
}

}  // namespace

LayoutStore::LayoutStore(Settings& settings, QObject* parent) : QObject(parent), settings_(settings) { load(); }

const LayoutStore::PanelMap& LayoutStore::defaults() {
    static const PanelMap map = {
        {PanelID::pace, {0.28, 0.22}},    {PanelID::mileage, {0.72, 0.55}}, {PanelID::incline, {0.72, 0.22}},
        {PanelID::power, {0.28, 0.72}},   {PanelID::cadence, {0.72, 0.72}}, {PanelID::heartRate, {0.5, 0.85}},
        {PanelID::workout, {0.5, 0.4}},   {PanelID::engine, {0.28, 0.47}},  {PanelID::plan, {0.5, 0.62}},
        {PanelID::erg, {0.9, 0.4}},       {PanelID::ftp, {0.9, 0.22}},
    };
    return map;
}

void LayoutStore::load() {
    // Stored places are laid over the defaults, so a panel missing from the stored layout still
    // has a place.
    panels_ = defaults();
    const QByteArray storedPanels = settings_.value(SettingKey<QByteArray>{panelsKey, {}});
    if (const auto json = parseJson(storedPanels); json && json->isObject()) {
        const QJsonObject object = json->toObject();
        // Collected apart from panels_, so that a malformed member found late cannot leave half a
        // layout applied.
        PanelMap stored;
        bool whole = true;
        for (auto member = object.begin(); member != object.end() && whole; ++member) {
            const auto state = PanelState::fromJson(member.value());
            if (!state) whole = false;  // one malformed member rejects the whole layout
            else if (const auto id = panelIDFromRawValue(member.key())) stored[*id] = *state;
        }
        if (whole) {
            for (const auto& [id, state] : stored) {
                // A well-formed place outside the limits costs only its own panel; the other
                // stored places still apply.
                if (state.isWithinLimits()) {
                    panels_[id] = state;
                } else {
                    appWarn("app", panelsKey + QStringLiteral(" holds a place out of bounds for ") + panelRawValue(id) +
                                       QStringLiteral(" (") + state.describe() +
                                       QStringLiteral("); the panel is shown at its default place"));
                }
            }
        }
    }

    for (const QString& raw : settings_.value(SettingKey<QStringList>{removedKey, {}})) {
        // Names that match no panel are ignored and the rest still count.
        if (const auto id = panelIDFromRawValue(raw)) removed_.insert(*id);
    }

    const auto storedToolbar = parseJson(settings_.value(SettingKey<QByteArray>{toolbarKey, {}}));
    const auto toolbar = storedToolbar ? ToolbarState::fromJson(*storedToolbar) : std::nullopt;
    // The toolbar is taken whole or not at all: missing or unreadable data gives the default one.
    toolbar_ = toolbar.value_or(defaultToolbar());
}

void LayoutStore::setPanels(PanelMap panels) {
    // Replaces the whole map; a panel absent from the argument has no entry afterwards, as
    // defaults are merged in only on loading.
    panels_ = std::move(panels);
    emit panelsChanged();
    savePanels();
}

void LayoutStore::setPanel(PanelID id, const PanelState& state) {
    panels_[id] = state;
    emit panelsChanged();
    savePanels();
}

void LayoutStore::setRemoved(std::set<PanelID> removed) {
    removed_ = std::move(removed);
    emit removedChanged();
    saveRemoved();
}

void LayoutStore::remove(PanelID id) {
    // The panel's place stays in panels_, so restoring the panel brings it back where it was.
    removed_.insert(id);
    emit removedChanged();
    saveRemoved();
}

void LayoutStore::restore(PanelID id) {
    removed_.erase(id);
    emit removedChanged();
    saveRemoved();
}

void LayoutStore::setToolbar(const ToolbarState& toolbar) {
    toolbar_ = toolbar;
    emit toolbarChanged();
    saveToolbar();
}

void LayoutStore::setCustomizing(bool on) {
    // Unlike the setters above, this one signals only a real change and saves nothing.
    if (customizing_ == on) return;
    customizing_ = on;
    emit customizingChanged();
}

void LayoutStore::reset() {
    // Going through the setters signals and saves each part in turn. Listeners to the first signal
    // therefore still see the old removed set and toolbar.
    setPanels(defaults());
    setRemoved({});
    setToolbar(defaultToolbar());
}

// Qt's JSON writer turns a number that is not finite into null, which would make the whole saved layout
// unreadable; such a layout is not saved and the previous setting stays.
void LayoutStore::savePanels() {
    QJsonObject object;
    for (const auto& [id, state] : panels_) {
        // One such place stops the save for all panels, while the layout in memory keeps the new
        // values.
        if (!state.isFinite()) return;
        object.insert(panelRawValue(id), state.toJson());
    }
    settings_.set(panelsKey, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void LayoutStore::saveRemoved() {
    QStringList raw;
    for (PanelID id : removed_) raw << panelRawValue(id);
    // The set is ordered by PanelID; sorting by name keeps the saved list the same even if the
    // enum's order changes.
    std::sort(raw.begin(), raw.end());
    settings_.set(removedKey, raw);
}

void LayoutStore::saveToolbar() {
    // The same rule as for the panels: a toolbar with a number that is not finite leaves the
    // earlier setting in place.
    if (!toolbar_.isFinite()) return;
    settings_.set(toolbarKey, QJsonDocument(toolbar_.toJson()).toJson(QJsonDocument::Compact));
}
