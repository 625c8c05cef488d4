#pragma once
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "Layout/PanelState.hpp"

class Settings;

// Where one extra panel sits on the canvas and at what scale, saved as the JSON of a PanelState under the
// panel's own key after every assignment. Loading saves nothing: an unreadable stored value, or one beyond
// PanelState's limits (logged as a warning), gives the panel's default place and stays stored until the next
// assignment. Main thread only.
class PanelGeometryStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    // {x, y, scaleX, scaleY, minimized, chipX, chipY}, the form the movable panel frame reads and writes.
    Q_PROPERTY(QVariantMap geometry READ geometryMap WRITE setGeometryMap NOTIFY geometryChanged)
public:
    PanelGeometryStore(Settings& settings, QString geometryKey, PanelState fallback, QObject* parent = nullptr);

    const QString& geometryKey() const { return geometryKey_; }
    const PanelState& geometry() const { return geometry_; }
    // Saves; a state that is not finite is refused and changes nothing.
    void setGeometry(const PanelState& state);
    QVariantMap geometryMap() const;
    void setGeometryMap(const QVariantMap& map);

signals:
    void geometryChanged();

protected:
    Settings& settings_;

private:
    QString geometryKey_;
    PanelState geometry_;
};

// The landscape panel's place: "landscape.geometry.v1", by default centred near the top (drawn below the
// toolbar while that lies at its default place).
class LandscapeStore final : public PanelGeometryStore {
public:
    static const QString key;
    explicit LandscapeStore(Settings& settings, QObject* parent = nullptr);
};

// The territory game panel's place: "territory.geometry.v1", by default in the middle.
class TerritoryStore final : public PanelGeometryStore {
public:
    static const QString key;
    explicit TerritoryStore(Settings& settings, QObject* parent = nullptr);
};
