#pragma once
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <set>

#include "Extras/ExtraPanelID.hpp"

class Settings;

// Which extra panels are shown. Saved under "extraPanels.v1" as a JSON array of raw values after every
// change; loading saves nothing, keeps only offered kinds and reads anything unreadable as none shown.
// Main thread only.
class ExtrasStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    // The raw values of the shown panels, in kind order.
    Q_PROPERTY(QStringList visible READ visibleNames NOTIFY visibleChanged)
public:
    static const QString key;

    explicit ExtrasStore(Settings& settings, QObject* parent = nullptr);

    const std::set<ExtraPanelID>& visible() const { return visible_; }
    void setVisible(std::set<ExtraPanelID> visible);
    QStringList visibleNames() const;
    // Shows the panel when hidden, hides it when shown; saves once.
    void toggle(ExtraPanelID id);
    // The same by raw value; other names change nothing.
    Q_INVOKABLE void toggle(const QString& raw);
    Q_INVOKABLE QString title(const QString& raw) const;
    Q_INVOKABLE QString glyph(const QString& raw) const;

signals:
    void visibleChanged();

private:
    void save() const;

    Settings& settings_;
    std::set<ExtraPanelID> visible_;
};
