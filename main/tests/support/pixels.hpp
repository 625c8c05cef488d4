#pragma once
// What a picture of a window shows in a place: how many of its pixels there are of a colour (within `slack` on
// each channel), or what share of the place, so a test can tell that a text of that colour is drawn there and
// not hidden under something.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdlib>

inline int pixelsOfColour(const QImage& picture, const QRect& area, QRgb colour, int slack = 24) {
    const QRect inside = area.intersected(picture.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) <= slack && std::abs(qGreen(p) - qGreen(colour)) <= slack &&
                std::abs(qBlue(p) - qBlue(colour)) <= slack) {
                ++count;
            }
        }
    }
    return count;
}

// The share of `area` (inside the picture) whose pixels are no more than `slack` from `colour` on each channel.
inline double shareNear(const QImage& picture, const QRect& area, const QColor& colour, int slack = 6) {
    const QRect inside = area.intersected(picture.rect());
    if (inside.isEmpty()) return 0.0;
    return double(pixelsOfColour(picture, inside, colour.rgb(), slack)) / (double(inside.width()) * inside.height());
}
