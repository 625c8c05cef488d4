#include "Theme/BandedPaintedItem.hpp"

#include <QPainter>
#include <QQuickPaintedItem>
#include <algorithm>
#include <cmath>

#include "util/rounding.hpp"

namespace {

class PaintedBand : public QQuickPaintedItem {
public:
    explicit PaintedBand(BandedPaintedItem* owner) : QQuickPaintedItem(owner), owner_(owner) {
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }

    void paint(QPainter* painter) override { owner_->paintBand(painter, QRectF(position(), size())); }

private:
    BandedPaintedItem* owner_;
};

}  // namespace

BandedPaintedItem::BandedPaintedItem(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void BandedPaintedItem::updateBands() {
    for (QQuickItem* band : bands_) band->update();
}

void BandedPaintedItem::setBandsOpaque(bool opaque) {
    opaque_ = opaque;
    for (QQuickItem* band : bands_) static_cast<PaintedBand*>(band)->setOpaquePainting(opaque);
}

void BandedPaintedItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) layOutBands();
}

void BandedPaintedItem::layOutBands() {
    const double h = height() > 0 && std::isfinite(height()) ? height() : 0.0;
    const auto wanted = rounding::to_int<std::size_t>(std::ceil(h / bandHeight));
    while (bands_.size() > wanted) {
        delete bands_.back();
        bands_.pop_back();
    }
    while (bands_.size() < wanted) {
        auto* band = new PaintedBand(this);
        band->setOpaquePainting(opaque_);
        bands_.push_back(band);
    }
    for (std::size_t k = 0; k < bands_.size(); ++k) {
        const double top = double(k) * bandHeight;
        bands_[k]->setPosition(QPointF(0, top));
        bands_[k]->setSize(QSizeF(width(), std::min(bandHeight, h - top)));
    }
    updateBands();
}
