/*
 * Paints a layered background in one pass over the item's current size. The property setters store
 * a value, recompute the opaque flag and request a repaint, which later brings control to `paint`;
 * the positions of grid lines and scanlines come from `patternLineOffsets`.
 */
#include "Theme/Backdrop.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Theme/LinePattern.hpp"

Backdrop::Backdrop(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setOpaquePainting(true);
}

void Backdrop::paint(QPainter* painter) {
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient gradient(0.0, 0.0, 0.0, h);
    gradient.setColorAt(0.0, top_);
    gradient.setColorAt(1.0, bottom_);
    painter->fillRect(QRectF(0.0, 0.0, w, h), gradient);

    QPainterPath grid;
    grid.setFillRule(Qt::WindingFill);  // crossing lines must not cancel out
    for (double x : patternLineOffsets(w, gridStep_)) grid.addRect(x, 0.0, 1.0, h);
    for (double y : patternLineOffsets(h, gridStep_)) grid.addRect(0.0, y, w, 1.0);
    if (!grid.isEmpty()) painter->fillPath(grid, gridColor_);

    QPainterPath scanlines;
    for (double y : patternLineOffsets(h, scanSpacing_)) scanlines.addRect(0.0, y, w, 1.0);
    if (!scanlines.isEmpty()) painter->fillPath(scanlines, QColor::fromRgbF(0.0f, 0.0f, 0.0f, static_cast<float>(scanOpacity_)));

    if (borderWidth_ > 0.0) {
        // Half the shorter side is the limit, so opposite strips can meet but not overlap: in an
        // item of 10 × 4 points a width of 3 becomes 2.
        const double b = std::min({borderWidth_, w / 2.0, h / 2.0});
        painter->fillRect(QRectF(0.0, 0.0, w, b), borderColor_);
        painter->fillRect(QRectF(0.0, h - b, w, b), borderColor_);
        // The side strips lie between the top and bottom ones, so a translucent border colour
        // isn't blended twice in the corners.
        painter->fillRect(QRectF(0.0, b, b, h - 2.0 * b), borderColor_);
        painter->fillRect(QRectF(w - b, b, b, h - 2.0 * b), borderColor_);
    }
    ++paintCount_;
    emit painted();
}
