/*
 * Copies, checks and describes the geometry of panels and the toolbar, and turns it into JSON and
 * back. Reading rejects wrong types and numbers that are not finite, but applies no range limits:
 * a caller that needs a drawable panel has to ask isWithinLimits as well. Writing and reading
 * share the key constants below, so renaming one makes values stored under the old name unreadable
 * or ignored.
 */
#include "Layout/PanelState.hpp"

#include <cmath>

namespace {

const QString keyX = QStringLiteral("x");
const QString keyY = QStringLiteral("y");
const QString keyScale = QStringLiteral("scale");
const QString keyScaleX = QStringLiteral("scaleX");
const QString keyScaleY = QStringLiteral("scaleY");
const QString keyMinimized = QStringLiteral("minimized");
const QString keyChipX = QStringLiteral("chipX");
const QString keyChipY = QStringLiteral("chipY");
const QString keyVertical = QStringLiteral("vertical");

// An absent chip coordinate passes, because a panel without a chip place is still complete.
bool finite(std::optional<double> value) { return !value || std::isfinite(*value); }

constexpr double minScale = 0.5;
constexpr double maxScale = 3.0;

// Written so that NaN is never within.
bool within(double value, double low, double high) { return value >= low && value <= high; }
bool fraction(std::optional<double> value) { return !value || within(*value, 0.0, 1.0); }

// A member's state: absent (also null), a finite number, or wrong.
struct Member {
    bool present = false;
    bool valid = true;
    double number = 0.0;
};

// Null counts as missing, so "chipX": null reads as no chip place. Text is not converted: "chipX":
// "0.5" is present but invalid.
Member numberMember(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) return {};
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return {true, false, 0.0};
    return {true, true, value.toDouble()};
}

}  // namespace

PanelState PanelState::withMinimized(bool on) const {
    PanelState copy = *this;
    copy.minimized = on;
    return copy;
}

// Both coordinates are set or cleared together, so the copy never mixes an old one with a new one.
PanelState PanelState::withChip(std::optional<QPointF> at) const {
    PanelState copy = *this;
    copy.chipX = at ? std::optional<double>(at->x()) : std::nullopt;
    copy.chipY = at ? std::optional<double>(at->y()) : std::nullopt;
    return copy;
}

bool PanelState::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(scaleX) && std::isfinite(scaleY) && finite(chipX) &&
           finite(chipY);
}

// The ends of each range are included: a scale of 0.5 or 3 passes, 3.01 does not, and NaN fails
// everywhere.
bool PanelState::isWithinLimits() const {
    return fraction(x) && fraction(y) && fraction(chipX) && fraction(chipY) && within(scaleX, minScale, maxScale) &&
           within(scaleY, minScale, maxScale);
}

QString PanelState::describe() const {
    QString text = QStringLiteral("x %1, y %2, scaleX %3, scaleY %4").arg(x).arg(y).arg(scaleX).arg(scaleY);
    if (chipX) text += QStringLiteral(", chipX %1").arg(*chipX);
    if (chipY) text += QStringLiteral(", chipY %1").arg(*chipY);
    return text;
}

QJsonObject PanelState::toJson() const {
    QJsonObject object{{keyX, x}, {keyY, y}, {keyScaleX, scaleX}, {keyScaleY, scaleY}, {keyMinimized, minimized}};
    if (chipX) object.insert(keyChipX, *chipX);
    if (chipY) object.insert(keyChipY, *chipY);
    return object;
}

std::optional<PanelState> PanelState::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const Member mx = numberMember(object, keyX);
    const Member my = numberMember(object, keyY);
    const Member scale = numberMember(object, keyScale);
    const Member sx = numberMember(object, keyScaleX);
    const Member sy = numberMember(object, keyScaleY);
    const Member cx = numberMember(object, keyChipX);
    const Member cy = numberMember(object, keyChipY);
    // All the numbers are checked before one is used, so a malformed "scale" rejects the value
    // even when both axis scales are there and it would have been ignored.
    for (const Member& member : {mx, my, scale, sx, sy, cx, cy}) {
        if (!member.valid) return std::nullopt;
    }
    if (!mx.present || !my.present) return std::nullopt;
    const QJsonValue minimized = object.value(keyMinimized);
    if (!minimized.isUndefined() && !minimized.isNull() && !minimized.isBool()) return std::nullopt;

    PanelState state;
    state.x = mx.number;
    state.y = my.number;
    // One axis scale alone is not used: "scaleX" 2 with "scale" 1.5 gives 1.5 on both axes, and
    // without "scale" both stay at 1.
    if (sx.present && sy.present) {
        state.scaleX = sx.number;
        state.scaleY = sy.number;
    } else if (scale.present) {
        state.scaleX = state.scaleY = scale.number;
    }
    // Wrong types were turned away above, so the default is taken only for a missing or null
    // member.
    state.minimized = minimized.toBool(false);
    if (cx.present) state.chipX = cx.number;
    if (cy.present) state.chipY = cy.number;
    return state;
}

bool ToolbarState::isFinite() const { return std::isfinite(x) && std::isfinite(y); }

QJsonObject ToolbarState::toJson() const { return {{keyX, x}, {keyY, y}, {keyVertical, vertical}}; }

std::optional<ToolbarState> ToolbarState::fromJson(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue x = object.value(keyX);
    const QJsonValue y = object.value(keyY);
    const QJsonValue vertical = object.value(keyVertical);
    // Null fails here too, as it is neither a number nor a boolean; the toolbar has no per-member
    // defaults to fall back on.
    if (!x.isDouble() || !y.isDouble() || !vertical.isBool()) return std::nullopt;
    ToolbarState state{x.toDouble(), y.toDouble(), vertical.toBool()};
    if (!state.isFinite()) return std::nullopt;
    return state;
}
