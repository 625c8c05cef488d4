#pragma once
#include <QColor>
#include <QImage>
#include <QMetaObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

// The phosphor glow of the theme: a shadow in `glow` at three quarters of its opacity, without offset,
// blurred by a Gaussian of `radius` points, behind its parent item: the parent's text when the parent is a
// Text (its shown font size, padding, baseline and elision followed), else the parent's whole box. It is a
// child of what it lights and lies behind it (z −1), `margin` points larger on every side.
//
// The glow is drawn into an image once per change of the text, its font or size, the colour or the radius,
// and costs nothing in between; it draws the same on every scene graph backend, the software one included.
class PhosphorGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor glow READ glow WRITE setGlow NOTIFY glowChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(int margin READ margin NOTIFY radiusChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
public:
    explicit PhosphorGlow(QQuickItem* parent = nullptr);

    QColor glow() const { return glow_; }
    void setGlow(const QColor& glow);
    double radius() const { return radius_; }
    void setRadius(double radius);
    int margin() const;
    // How often the glow was drawn: tests check that an unchanged text draws nothing.
    int paintCount() const { return paintCount_; }

    void paint(QPainter* painter) override;

signals:
    void glowChanged();
    void radiusChanged();
    void painted();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    struct Shape {
        bool box = true;  // the parent's whole box, else its text
        QString text;
        QFont font;
        QPointF origin;  // where the text's baseline starts, in the parent
        bool operator==(const Shape&) const = default;
    };
    void follow(QQuickItem* source);
    Q_SLOT void sourceChanged();
    Shape shapeOf(const QQuickItem& source) const;
    void place();

    QColor glow_ = Qt::magenta;
    double radius_ = 6.0;
    Shape shape_;
    std::vector<QMetaObject::Connection> watched_;
    int paintCount_ = 0;
};

// The weights of the theme's Gaussian blur of `radius`: 2 × ceil(radius) + 1 of them, summing to one, with
// the deviation (radius + 1) / 3.3333 (the blur the glow has always had).
std::vector<float> glowKernel(double radius);

// `mask` (its alpha channel) blurred by `radius` and coloured: every pixel is `colour` at the blurred alpha.
// The result has the mask's size; draw the mask with room around it for the blur to spread into.
QImage glowImage(const QImage& mask, double radius, const QColor& colour);
