/*
 * Records strokes as points and paints them into an image as they arrive. A stroke goes through
 * begin, extend and end, each new piece being painted straight onto the picture. The stroke lists
 * are the lasting record: whenever the image is replaced or wiped, the picture is rebuilt from
 * them.
 */
#include "Extras/WhiteboardInk.hpp"

#include <QPainter>
#include <QPainterPath>

#include "util/rounding.hpp"

namespace {

const QColor pencilColour(0x25, 0xE5, 0xFF);

void prepare(QPainter& painter, const WhiteboardStroke& stroke) {
    painter.setRenderHint(QPainter::Antialiasing);
    const bool eraser = stroke.tool == WhiteboardTool::eraser;
    // Clear mode makes the covered pixels transparent whatever the colour, so the eraser's white
    // never shows.
    painter.setCompositionMode(eraser ? QPainter::CompositionMode_Clear : QPainter::CompositionMode_SourceOver);
    const QColor colour = eraser ? QColor(Qt::white) : pencilColour;
    painter.setPen(QPen(colour, stroke.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
}

void drawDot(QPainter& painter, const WhiteboardStroke& stroke, QPointF at) {
    prepare(painter, stroke);
    // An outline would widen the dot: a 3 point pencil has radius 1.5, and its pen would add 1.5
    // more all round.
    painter.setPen(Qt::NoPen);
    const double r = stroke.lineWidth / 2;
    painter.drawEllipse(at, r, r);
}

void drawSegment(QPainter& painter, const WhiteboardStroke& stroke, QPointF from, QPointF to) {
    prepare(painter, stroke);
    painter.drawLine(from, to);
}

void drawStroke(QPainter& painter, const WhiteboardStroke& stroke) {
    if (stroke.points.isEmpty()) return;
    if (stroke.points.size() == 1) {
        drawDot(painter, stroke, stroke.points.front());
        return;
    }
    prepare(painter, stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(stroke.points.data(), int(stroke.points.size()));
}

}  // namespace

void WhiteboardInk::setSize(QSize points, double pixelRatio) {
    const QSize pixels(rounding::to_int<int>(points.width() * pixelRatio),
                       rounding::to_int<int>(points.height() * pixelRatio));
    if (pixels == image_.size() && pixelRatio == image_.devicePixelRatio()) return;
    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(pixelRatio);
    // A new QImage holds undefined pixels; redraw makes them transparent before replaying the
    // strokes.
    redraw();
}

void WhiteboardInk::begin(QPointF at, WhiteboardTool tool) {
    current_ = WhiteboardStroke{{at}, tool, tool == WhiteboardTool::eraser ? eraserWidth : pencilWidth};
    // The stroke is recorded even without a picture, so a later setSize can still draw it.
    if (image_.isNull()) return;
    QPainter painter(&image_);
    drawDot(painter, *current_, at);
}

void WhiteboardInk::extend(QPointF at) {
    if (!current_) return;
    const QPointF from = current_->points.back();
    current_->points.append(at);
    if (image_.isNull()) return;
    QPainter painter(&image_);
    drawSegment(painter, *current_, from, at);
}

void WhiteboardInk::end() {
    // Moving from the optional leaves it engaged, so the reset below is what ends the stroke.
    if (current_) strokes_.append(std::move(*current_));
    current_.reset();
}

void WhiteboardInk::clear() {
    strokes_.clear();
    current_.reset();
    redraw();
}

void WhiteboardInk::redraw() {
    if (image_.isNull()) return;
    image_.fill(Qt::transparent);
    QPainter painter(&image_);
    // Order matters: an eraser stroke clears only what was drawn before it.
    for (const WhiteboardStroke& stroke : strokes_) drawStroke(painter, stroke);
    if (current_) drawStroke(painter, *current_);
}
