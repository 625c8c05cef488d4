/*
 * Computes where evenly spaced lines fall and draws them, either straight onto a painter or as a
 * banded item. `patternLineOffsets` is the common source of positions; the setters ignore an
 * unchanged value and otherwise emit their signal and repaint the bands.
 */
#include "Theme/LinePattern.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

std::vector<double> patternLineOffsets(double extent, double spacing) {
    std::vector<double> offsets;
    // The negated comparisons also turn away not-a-number, which fails every comparison. An
    // infinite spacing passes and gives a single line at 0.
    if (!(spacing > 0.0) || !(extent > 0.0) || !std::isfinite(extent)) return offsets;
    const double step = std::max(spacing, 1.0);
    // Counting lines instead of adding up the step keeps the loop finite and free of drift.
    const auto count = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(extent / step)));
    // An extent of 50 with a spacing of 24 gives a count of 3: lines at 0, 24 and 48.
    offsets.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double offset = i == 0 ? 0.0 : static_cast<double>(i) * step;  // 0 × infinity is no number
        if (offset >= extent) break;
        offsets.push_back(offset);
    }
    return offsets;
}

void drawPatternRows(QPainter& painter, QSizeF size, double spacing, const QColor& colour, double offset) {
    if (colour.alpha() == 0 || !(spacing > 0.0) || !std::isfinite(offset)) return;
    // The first row at or below the top. With offset 5 and spacing 4 the inner remainder is −1,
    // adding 4 gives 3, and 3 + 5 is a multiple of 4. The outer remainder turns a full spacing
    // back into 0, as for offset 8.
    const double first = std::isfinite(spacing) ? std::fmod(std::fmod(-offset, spacing) + spacing, spacing) : 0.0;
    for (double y : patternLineOffsets(size.height() - first, spacing))
        painter.fillRect(QRectF(0.0, first + y, size.width(), 1.0), colour);
}

LinePattern::LinePattern(QQuickItem* parent) : BandedPaintedItem(parent) {}

void LinePattern::setSpacing(double spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    emit spacingChanged();
    updateBands();
}

void LinePattern::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    emit colorChanged();
    updateBands();
}

void LinePattern::setHorizontalLines(bool on) {
    if (on == horizontal_) return;
    horizontal_ = on;
    emit horizontalLinesChanged();
    updateBands();
}

void LinePattern::setVerticalLines(bool on) {
    if (on == vertical_) return;
    vertical_ = on;
    emit verticalLinesChanged();
    updateBands();
}

void LinePattern::paintBand(QPainter* painter, const QRectF& band) {
    const double w = width();
    const double h = height();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);  // overlapping lines must not cancel out
    // Offsets are taken over the whole item, not the band, so the pattern doesn't restart at each
    // band's top.
    if (vertical_ && h > 0.0) {
        for (double x : patternLineOffsets(w, spacing_)) path.addRect(x, 0.0, 1.0, h);
    }
    if (horizontal_ && w > 0.0) {
        for (double y : patternLineOffsets(h, spacing_)) path.addRect(0.0, y, w, 1.0);
    }
    if (path.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Moves item points into the band's own: in the band that starts at 40, the line at 48 is
    // drawn at 8. Without this, each band would show the item's top.
    painter->translate(-band.topLeft());
    painter->fillPath(path, color_);
}
