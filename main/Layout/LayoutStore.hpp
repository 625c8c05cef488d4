#pragma once
#include <QObject>
#include <map>
#include <set>

#include "Layout/PanelID.hpp"
#include "Layout/PanelState.hpp"

class Settings;

// Where the built-in panels and the toolbar are, which panels are removed and whether the layout is being
// edited. The first three are saved in the settings on every write ("panelLayout.v1", "panelRemoved.v1",
// "toolbar.v1"); editing always starts off. Loading saves nothing, so an unreadable setting stays as stored
// until its member is next written. A stored panel whose place lies beyond PanelState's limits is shown at its
// default place, with a warning in the log. Main thread only.
class LayoutStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool customizing READ customizing WRITE setCustomizing NOTIFY customizingChanged)
public:
    using PanelMap = std::map<PanelID, PanelState>;

    static const QString panelsKey;
    static const QString removedKey;
    static const QString toolbarKey;

    explicit LayoutStore(Settings& settings, QObject* parent = nullptr);

    static const PanelMap& defaults();
    static ToolbarState defaultToolbar() { return {}; }

    const PanelMap& panels() const { return panels_; }
    void setPanels(PanelMap panels);
    void setPanel(PanelID id, const PanelState& state);

    const std::set<PanelID>& removed() const { return removed_; }
    void setRemoved(std::set<PanelID> removed);
    void remove(PanelID id);
    void restore(PanelID id);

    ToolbarState toolbar() const { return toolbar_; }
    void setToolbar(const ToolbarState& toolbar);

    bool customizing() const { return customizing_; }
    void setCustomizing(bool on);

    // Defaults for panels, nothing removed, the default toolbar: each one saved (also when unchanged).
    Q_INVOKABLE void reset();

signals:
    void panelsChanged();
    void removedChanged();
    void toolbarChanged();
    void customizingChanged();

private:
    void load();
    void savePanels();
    void saveRemoved();
    void saveToolbar();

    Settings& settings_;
    PanelMap panels_;
    std::set<PanelID> removed_;
    ToolbarState toolbar_;
    bool customizing_ = false;
};
