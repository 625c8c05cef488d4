#pragma once
#include <QColor>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "Theme/BandedPaintedItem.hpp"

// Where the 1-point lines of a repeating pattern lie along one side of `extent` points: 0, spacing,
// 2 × spacing, … while below the extent. A spacing that is zero, negative or not a number draws no line, and
// one below a point is taken as one point (the lines are a point thick, so the covered area is the same), so
// the count never exceeds the extent in points.
std::vector<double> patternLineOffsets(double extent, double spacing);

// Horizontal lines of one point in `colour` across a canvas of `size` points, at the rows of a pattern of
// `spacing` that starts `offset` points above the canvas's top: where y + offset is a multiple of the spacing.
// For pictures that draw the lines a pattern laid over them would show.
void drawPatternRows(QPainter& painter, QSizeF size, double spacing, const QColor& colour, double offset);

// Lines of one point drawn as a single path filled once: horizontal lines across the full width and/or
// vertical lines over the full height, repeating every `spacing` points from the top left. Takes no mouse
// input. Scanlines and the pixel grid of the window background are made of it.
class LinePattern : public BandedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool horizontalLines READ horizontalLines WRITE setHorizontalLines NOTIFY horizontalLinesChanged)
    Q_PROPERTY(bool verticalLines READ verticalLines WRITE setVerticalLines NOTIFY verticalLinesChanged)
public:
    explicit LinePattern(QQuickItem* parent = nullptr);

    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool horizontalLines() const { return horizontal_; }
    void setHorizontalLines(bool on);
    bool verticalLines() const { return vertical_; }
    void setVerticalLines(bool on);

    void paintBand(QPainter* painter, const QRectF& band) override;

signals:
    void spacingChanged();
    void colorChanged();
    void horizontalLinesChanged();
    void verticalLinesChanged();

private:
    double spacing_ = 24.0;
    QColor color_ = Qt::black;
    bool horizontal_ = true;
    bool vertical_ = false;
};
