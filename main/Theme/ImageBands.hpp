#pragma once
#include <QRectF>
#include <QSizeF>
#include <algorithm>
#include <cmath>
#include <vector>

// Qt's raster engine hands the copy of every image taller than about a hundred pixel rows to its thread pool in
// pieces; the software renderer copies an item's image again whenever anything under or over it changes, and
// waking those threads for every frame costs more than the copying itself. Items drawn as pictures are therefore
// shown as horizontal bands low enough to be copied on the spot.
namespace imagebands {

// Low enough to stay under the hand-off at a scale of 2.
inline constexpr double bandHeight = 40.0;

// The bands of an item of `size` points, top to bottom: its full width, at most `bandHeight` high. None for
// an empty or not-a-number height.
inline std::vector<QRectF> bandsOf(QSizeF size) {
    std::vector<QRectF> bands;
    const double h = size.height() > 0 && std::isfinite(size.height()) ? size.height() : 0.0;
    for (double top = 0.0; top < h; top += bandHeight)
        bands.emplace_back(0.0, top, size.width(), std::min(bandHeight, h - top));
    return bands;
}

}  // namespace imagebands
