#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QString>
#include <optional>

// Where one panel sits: its centre as fractions of the canvas, its scale, whether it is minimised to a chip,
// and where the chip sits (absent: in the bottom bar). Extra panels store their geometry in the same form.
struct PanelState {
    double x = 0.0;
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    bool minimized = false;
    std::optional<double> chipX{};
    std::optional<double> chipY{};

    bool operator==(const PanelState&) const = default;

    PanelState withMinimized(bool on) const;
    PanelState withChip(std::optional<QPointF> at) const;
    bool isFinite() const;
    // x, y, chipX and chipY within 0…1, and both scales within the panels' limits 0.5…3: a place a panel can
    // be drawn at. A stored place beyond them (a hand-edited or damaged setting) is not used.
    bool isWithinLimits() const;
    // "x 0.5, y 0.2, scaleX 1, scaleY 1" (and the chip's place when it has one), for log lines.
    QString describe() const;

    // {"x","y","scaleX","scaleY","minimized"} and "chipX"/"chipY" when present.
    QJsonObject toJson() const;
    // Needs numbers "x" and "y"; takes "scaleX" and "scaleY" when both are there, else "scale" for both, else
    // 1; "minimized" defaults to false, the chip members to absent. A member of the wrong type, or a number
    // that is not finite, rejects the whole value. Other members are ignored.
    static std::optional<PanelState> fromJson(const QJsonValue& value);
};

// Where the toolbar sits (fractions of the room its size leaves free) and whether it stands as a column.
struct ToolbarState {
    double x = 0.0;
    double y = 0.0;
    bool vertical = false;

    bool operator==(const ToolbarState&) const = default;
    bool isFinite() const;
    QJsonObject toJson() const;
    // All three members are required.
    static std::optional<ToolbarState> fromJson(const QJsonValue& value);
};
