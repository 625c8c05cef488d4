/*
 * Paints a plan's profile with the theme's colours and fonts. A changed profile or look schedules
 * a repaint, and the layout is computed anew in each paint from the item's current size, so no
 * stored geometry can go stale. Shapes are drawn first and the labels over them.
 */
#include "WorkoutCreator/PlanProfileCanvas.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

PlanProfileCanvas::PlanProfileCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &PlanProfileCanvas::lookChanged, this, [this] { update(); });
}

void PlanProfileCanvas::setProfile(const PlanProfile& profile) {
    // An equal profile neither signals nor repaints. The new value is stored before the signal, so
    // listeners read it.
    if (profile == profile_) return;
    profile_ = profile;
    emit profileChanged();
    update();
}

QColor PlanProfileCanvas::toneColor(ProfileTone tone) const {
    switch (tone) {
    case ProfileTone::Cyan: return cyan_;
    case ProfileTone::Lime: return lime_;
    case ProfileTone::Amber: return amber_;
    case ProfileTone::Magenta: return magenta_;
    }
    // Reached just for a value outside the enumeration.
    return cyan_;
}

void PlanProfileCanvas::paint(QPainter* painter) {
    const QFontMetricsF labelMetrics(labelFont_);
    // Measures with the label font that also draws the text below; a different font here would let
    // labels overlap or leave the canvas.
    const ProfileLayout layout = profile_.layout(width(), height(), [&](const std::string& text) {
        return labelMetrics.size(Qt::TextSingleLine, QString::fromStdString(text)).width();
    });
    if (layout.empty()) return;
    painter->setRenderHint(QPainter::Antialiasing, true);

    for (const ProfileShape& shape : layout.shapes) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(shape.corners[0].x, shape.corners[0].y);
        for (std::size_t i = 1; i < shape.corners.size(); ++i) path.lineTo(shape.corners[i].x, shape.corners[i].y);
        path.closeSubpath();
        QColor fill = toneColor(shape.tone);
        // Scales the theme colour's own alpha instead of replacing it, so a translucent colour
        // stays so.
        fill.setAlphaF(fill.alphaF() * shape.opacity);
        painter->fillPath(path, fill);
        painter->strokePath(path, QPen(outline_, 1.0));
    }

    painter->setFont(labelFont_);
    painter->setPen(labelColor_);
    for (const ProfileLabel& label : layout.timeLabels) {
        const QString text = QString::fromStdString(label.text);
        QRectF box(QPointF(0, 0), labelMetrics.size(Qt::TextSingleLine, text));
        box.moveCenter(QPointF(label.anchor.x, label.anchor.y));
        painter->drawText(box, Qt::AlignCenter, text);
    }

    if (layout.peak) {
        painter->setFont(peakFont_);
        painter->setPen(peakColor_);
        const QString text = QString::fromStdString(layout.peak->text);
        // The peak has its own font and therefore needs its own metrics.
        QRectF box(QPointF(0, 0), QFontMetricsF(peakFont_).size(Qt::TextSingleLine, text));
        // The anchor is the top right corner, so a longer text grows to the left.
        box.moveTopRight(QPointF(layout.peak->anchor.x, layout.peak->anchor.y));
        painter->drawText(box, Qt::AlignRight | Qt::AlignTop, text);
    }
}
