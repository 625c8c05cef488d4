#pragma once
// The built-in panels as a list for the views: one fixed row per panel kind, in kind order. New readings
// update rows in place (dataChanged), never by a reset, so a panel's delegate, and a drag or an open
// section inside it, survives the several updates a second that the readings bring.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

#include "Layout/PanelID.hpp"
#include "Panels/PanelContent.hpp"

struct SensorSnapshot;

class PanelsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
public:
    enum Role {
        PanelIdRole = Qt::UserRole + 1,
        NameRole,
        GlyphRole,
        TintRole,
        ShownRole,
        TitleRole,
        ValueRole,
        UnitRole,
        DetailRole,
        ProgressRole,  // undefined when there is no bar
        ClockRole,     // {label, value}, undefined when absent
        ToggleRole,    // {isOn}, undefined when absent
        HasNudgeRole,
        SegmentsRole,  // {labels, selected}, undefined when absent
        PeekRole,      // {held}, undefined when absent
        SectionsRole,  // [{id, title, summary, rows: [{id, label, value, state}]}]
        DetailAlertRole,  // the detail warns
    };
    Q_ENUM(Role)

    explicit PanelsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Runs the content builder for every kind and updates the rows whose shown content changed.
    void update(const SensorSnapshot& snapshot, const ErgReadout& erg, const DistanceUnits& units,
                const StepSound& sound, const ClockPeek& peek);
    // Sets one row's content directly (previews and tests); nothing hides the panel.
    void setContent(PanelID id, std::optional<PanelContent> content);

    const std::optional<PanelContent>& content(PanelID id) const;

    // The title-bar controls of row `row`; a row without the control does nothing.
    Q_INVOKABLE void toggle(int row);
    Q_INVOKABLE void nudge(int row, int direction);
    Q_INVOKABLE void selectSegment(int row, int index);
    Q_INVOKABLE void peekHold(int row, bool held);

    static QVariant sectionsValue(const std::vector<PanelSection>& sections);

private:
    const std::optional<PanelContent>* at(int row) const;

    std::array<std::optional<PanelContent>, 11> rows_;
};
