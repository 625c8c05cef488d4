/*
 * Reads a panel's place once, at construction, and afterwards saves each accepted place before
 * announcing it. The map form is converted and passed through setGeometry, so the check for finite
 * values covers both ways in.
 */
#include "Extras/PanelGeometryStore.hpp"

#include <QJsonDocument>

#include "Extras/StoredPanelValues.hpp"
#include "Panels/PanelFrameMath.hpp"
#include "Support/AppLog.hpp"
#include "Support/Settings.hpp"

namespace {

PanelState loadGeometry(const Settings& settings, const QString& key, const PanelState& fallback) {
    const StoredRead<PanelState> stored = readStoredPlace(settings.value(SettingKey<QByteArray>{key, {}}));
    if (!stored.problem.isEmpty()) appWarn("app", key + QStringLiteral(" holds ") + stored.problem + QStringLiteral("; the panel opens at its default place"));
    return stored.value.value_or(fallback);
}

}  // namespace

// geometryKey_ is declared before geometry_ and so is filled before loadGeometry reads it;
// swapping the two members would load with a key not yet constructed.
PanelGeometryStore::PanelGeometryStore(Settings& settings, QString geometryKey, PanelState fallback, QObject* parent)
    : QObject(parent),
      settings_(settings),
      geometryKey_(std::move(geometryKey)),
      geometry_(loadGeometry(settings, geometryKey_, fallback)) {}

void PanelGeometryStore::setGeometry(const PanelState& state) {
    // JSON has no number for NaN or infinity, so such a state could not be read back.
    if (!state.isFinite()) return;
    const bool changed = state != geometry_;
    geometry_ = state;
    // Written even when the state is unchanged, so that assigning the default place also replaces
    // an unreadable stored value.
    settings_.set(geometryKey_, QJsonDocument(geometry_.toJson()).toJson(QJsonDocument::Compact));
    if (changed) emit geometryChanged();
}

QVariantMap PanelGeometryStore::geometryMap() const { return PanelFrameMath::mapFromState(geometry_); }

void PanelGeometryStore::setGeometryMap(const QVariantMap& map) { setGeometry(PanelFrameMath::stateFromMap(map)); }

const QString LandscapeStore::key = QStringLiteral("landscape.geometry.v1");

LandscapeStore::LandscapeStore(Settings& settings, QObject* parent)
    : PanelGeometryStore(settings, key, PanelState{0.5, 0.15}, parent) {}

const QString TerritoryStore::key = QStringLiteral("territory.geometry.v1");

TerritoryStore::TerritoryStore(Settings& settings, QObject* parent)
    : PanelGeometryStore(settings, key, PanelState{0.5, 0.5}, parent) {}
