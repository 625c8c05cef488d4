#pragma once
#include <QQuickItem>
#include <vector>

class QPainter;

// A painted item shown as horizontal bands at most `bandHeight` points high, each band its own painted item.
// Qt's raster engine hands the copy of every image taller than about a hundred pixel rows to its thread pool
// in pieces; the software renderer copies a painted item's image again whenever anything under or over it
// changes, and waking those threads for every frame costs more than the copying itself. Bands this low are
// copied on the spot. Takes no mouse input.
class BandedPaintedItem : public QQuickItem {
    Q_OBJECT
public:
    // Low enough to stay under the hand-off at a scale of 2.
    static constexpr double bandHeight = 40.0;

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
