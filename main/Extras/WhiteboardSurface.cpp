/*
 * Feeds left-button mouse input to the ink and shows the ink's image. Input changes the ink first
 * and then asks for a repaint, and paint only copies the finished picture. The image is refitted
 * whenever the item's size, window or pixel ratio changes.
 */
#include "Extras/WhiteboardSurface.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QQuickWindow>

#include "util/rounding.hpp"

WhiteboardSurface::WhiteboardSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setOpaquePainting(false);
}

void WhiteboardSurface::setTool(Tool tool) {
    if (tool == tool_) return;
    tool_ = tool;
    emit toolChanged();
}

void WhiteboardSurface::clear() {
    // This also drops a stroke in progress, so further moves draw nothing until the next press.
    ink_.clear();
    update();
    emit strokesChanged();
}

void WhiteboardSurface::paint(QPainter* painter) {
    if (!ink_.image().isNull()) painter->drawImage(QPointF(0, 0), ink_.image());
}

void WhiteboardSurface::mousePressEvent(QMouseEvent* event) {
    ink_.begin(event->position(), tool_ == Eraser ? WhiteboardTool::eraser : WhiteboardTool::pencil);
    update();
    // Accepting the press makes this item the mouse grabber, which brings it the moves and the
    // release.
    event->accept();
}

void WhiteboardSurface::mouseMoveEvent(QMouseEvent* event) {
    ink_.extend(event->position());
    update();
}

void WhiteboardSurface::mouseReleaseEvent(QMouseEvent*) { finishStroke(); }

void WhiteboardSurface::mouseUngrabEvent() { finishStroke(); }

void WhiteboardSurface::finishStroke() {
    // Release and loss of the grab both end here; the check keeps a second call from signalling
    // again.
    if (!ink_.current()) return;
    ink_.end();
    emit strokesChanged();
}

void WhiteboardSurface::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    fitInk();
}

void WhiteboardSurface::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) fitInk();
}

void WhiteboardSurface::fitInk() {
    // Outside a window the ratio is 1; entering one is a scene change, which fits the ink again.
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    ink_.setSize(QSize(rounding::to_int<int>(width()), rounding::to_int<int>(height())), ratio);
    update();
}
