/*
 * Splits one picture into stacked child items that paint through their owner. A change of size
 * runs `layOutBands`, which matches the children to the rectangles from `bandsOf`; each child's
 * paint then calls the owner's `paintBand` with its own rectangle.
 */
#include "Theme/BandedPaintedItem.hpp"

#include <QPainter>
#include <QQuickPaintedItem>

namespace {

class PaintedBand : public QQuickPaintedItem {
public:
    explicit PaintedBand(BandedPaintedItem* owner) : QQuickPaintedItem(owner), owner_(owner) {
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }

    // A child's position is relative to its parent, so this rectangle is already in the owner's
    // points.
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
    // The cast holds because `layOutBands` puts nothing but `PaintedBand` objects into the list.
    for (QQuickItem* band : bands_) static_cast<PaintedBand*>(band)->setOpaquePainting(opaque);
}

void BandedPaintedItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) layOutBands();
}

void BandedPaintedItem::layOutBands() {
    const std::vector<QRectF> wanted = imagebands::bandsOf(size());
    while (bands_.size() > wanted.size()) {
        delete bands_.back();
        bands_.pop_back();
    }
    while (bands_.size() < wanted.size()) {
        auto* band = new PaintedBand(this);
        // A new band takes the remembered flag, since `setBandsOpaque` may have run before it
        // existed.
        band->setOpaquePainting(opaque_);
        bands_.push_back(band);
    }
    for (std::size_t k = 0; k < bands_.size(); ++k) {
        bands_[k]->setPosition(wanted[k].topLeft());
        bands_[k]->setSize(wanted[k].size());
    }
    // Bands that kept their own size must repaint too, as a picture may depend on the whole item's
    // size.
    updateBands();
}
