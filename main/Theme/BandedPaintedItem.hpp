#pragma once
#include <QQuickItem>
#include <vector>

#include "Theme/ImageBands.hpp"

class QPainter;

// A painted item shown as horizontal bands (Theme/ImageBands.hpp), each band its own painted item, so the
// software renderer copies each on the spot. Takes no mouse input.
class BandedPaintedItem : public QQuickItem {
    Q_OBJECT
public:
    static constexpr double bandHeight = imagebands::bandHeight;

    explicit BandedPaintedItem(QQuickItem* parent = nullptr);

    // Paints the part `band` of the item (in item points) with `painter`, whose origin is the band's top left.
    virtual void paintBand(QPainter* painter, const QRectF& band) = 0;

protected:
    // Every band paints again.
    void updateBands();
    // Whether the bands cover everything under them (then the renderer leaves out what lies there).
    void setBandsOpaque(bool opaque);
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void layOutBands();

    std::vector<QQuickItem*> bands_;
    bool opaque_ = false;
};
