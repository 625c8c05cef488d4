#pragma once
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A static backdrop drawn once into one image, redrawn only when its size or one of its properties changes:
// back to front, a vertical gradient from `topColor` to `bottomColor`, a grid of 1-point lines every
// `gridStep` points in `gridColor`, black 1-point scanlines every `scanlineSpacing` points at
// `scanlineOpacity`, and a border of `borderWidth` points in `borderColor` inside the edge. A step, spacing
// or width of 0 leaves that layer out. Takes no mouse input.
//
// The window's cathode-ray background and the panel canvas's background are made of it: one cached texture
// each instead of a stack of full-window layers that every frame would blend again.
class Backdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor NOTIFY lookChanged)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor NOTIFY lookChanged)
    Q_PROPERTY(double gridStep READ gridStep WRITE setGridStep NOTIFY lookChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY lookChanged)
    Q_PROPERTY(double scanlineSpacing READ scanlineSpacing WRITE setScanlineSpacing NOTIFY lookChanged)
    Q_PROPERTY(double scanlineOpacity READ scanlineOpacity WRITE setScanlineOpacity NOTIFY lookChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY lookChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY lookChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
public:
    explicit Backdrop(QQuickItem* parent = nullptr);

    QColor topColor() const { return top_; }
    void setTopColor(const QColor& colour) { change(top_, colour); }
    QColor bottomColor() const { return bottom_; }
    void setBottomColor(const QColor& colour) { change(bottom_, colour); }
    double gridStep() const { return gridStep_; }
    void setGridStep(double step) { change(gridStep_, step); }
    QColor gridColor() const { return gridColor_; }
    void setGridColor(const QColor& colour) { change(gridColor_, colour); }
    double scanlineSpacing() const { return scanSpacing_; }
    void setScanlineSpacing(double spacing) { change(scanSpacing_, spacing); }
    double scanlineOpacity() const { return scanOpacity_; }
    void setScanlineOpacity(double opacity) { change(scanOpacity_, opacity); }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { change(borderWidth_, width); }
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& colour) { change(borderColor_, colour); }
    // How often the backdrop was drawn (tests: once, not once per frame).
    int paintCount() const { return paintCount_; }

    void paint(QPainter* painter) override;

signals:
    void lookChanged();
    void painted();

private:
    template <typename T>
    void change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        setOpaquePainting(top_.alpha() == 255 && bottom_.alpha() == 255);
        emit lookChanged();
        update();
    }

    QColor top_ = Qt::black;
    QColor bottom_ = Qt::black;
    double gridStep_ = 0.0;
    QColor gridColor_ = Qt::transparent;
    double scanSpacing_ = 0.0;
    double scanOpacity_ = 0.0;
    double borderWidth_ = 0.0;
    QColor borderColor_ = Qt::transparent;
    int paintCount_ = 0;
};
