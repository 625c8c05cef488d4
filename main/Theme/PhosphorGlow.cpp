/*
 * Draws a blurred, coloured copy of the parent's text or box. `follow` connects the parent's
 * change signals to `sourceChanged`, which resizes the glow through `place` and requests a repaint
 * when the `Shape` read by `shapeOf` differs from the stored one. `paint` then draws that stored
 * shape in white into a mask and passes it to `glowImage`, which blurs its alpha with the weights
 * from `glowKernel`. A new parent arrives through `itemChange` and starts the same path again.
 */
#include "Theme/PhosphorGlow.hpp"

#include <QFontMetricsF>
#include <QJSValue>
#include <QMetaProperty>
#include <QPainter>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace {

// What the glow follows of its parent: a Text's shown text and where it lies, or any item's size.
constexpr const char* kFollowed[] = {"text",        "font",       "fontInfo", "leftPadding", "rightPadding",
                                     "topPadding",  "truncated",  "width",    "height"};

// Adding one keeps the deviation above zero at radius 0, where `glowKernel` would otherwise divide
// by zero; radius 6 gives about 2.1.
double kernelDeviation(double radius) { return (radius + 1.0) / 3.3333; }

}  // namespace

std::vector<float> glowKernel(double radius) {
    // A radius of 2.5 reaches 3 pixels each way, which makes seven weights; 0 leaves one weight of
    // 1. The cap of 64 bounds the work per pixel.
    const int reach = std::isfinite(radius) && radius > 0.0 ? static_cast<int>(std::ceil(std::min(radius, 64.0))) : 0;
    std::vector<float> weights(static_cast<std::size_t>(2 * reach + 1));
    const double deviation = kernelDeviation(std::max(radius, 0.0));
    double sum = 0.0;
    for (int i = -reach; i <= reach; ++i) {
        const double w = std::exp(-(i * i) / (2.0 * deviation * deviation));
        weights[static_cast<std::size_t>(i + reach)] = static_cast<float>(w);
        sum += w;
    }
    // Dividing by the sum keeps the alpha inside a large solid area unchanged by the blur.
    for (float& w : weights) w = static_cast<float>(w / sum);
    return weights;
}

QImage glowImage(const QImage& mask, double radius, const QColor& colour) {
    const QImage source = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    // Carries the mask's scale over, so the result is drawn at the same size in points.
    out.setDevicePixelRatio(mask.devicePixelRatio());
    out.fill(Qt::transparent);
    if (w == 0 || h == 0) return out;

    const std::vector<float> kernel = glowKernel(radius);
    const int reach = static_cast<int>(kernel.size() / 2);
    std::vector<float> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y) * w + x] = static_cast<float>(qAlpha(line[x])) / 255.0f;
    }
    // Separable: along the lines, then down the columns; beyond the image the alpha is zero.
    std::vector<float> across(alpha.size());
    // Two passes cost far less than a square kernel: at a reach of 7 they read 30 samples per
    // pixel instead of 225. The result goes to a second buffer because blurring in place would
    // feed blurred neighbours back in.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int k = -reach; k <= reach; ++k) {
                const int sx = x + k;
                if (sx >= 0 && sx < w) sum += kernel[static_cast<std::size_t>(k + reach)] * alpha[static_cast<std::size_t>(y) * w + sx];
            }
            across[static_cast<std::size_t>(y) * w + x] = sum;
        }
    }
    const float r = static_cast<float>(colour.redF());
    const float g = static_cast<float>(colour.greenF());
    const float b = static_cast<float>(colour.blueF());
    const float a = static_cast<float>(colour.alphaF());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int k = -reach; k <= reach; ++k) {
                const int sy = y + k;
                if (sy >= 0 && sy < h) sum += kernel[static_cast<std::size_t>(k + reach)] * across[static_cast<std::size_t>(sy) * w + x];
            }
            const float coverage = std::clamp(sum, 0.0f, 1.0f) * a;
            if (coverage <= 0.0f) continue;
            // The output format is premultiplied, so each channel is scaled by the coverage:
            // opaque red at coverage 0.5 is stored as red 128, alpha 128.
            const auto channel = [coverage](float c) { return static_cast<int>(std::lround(c * coverage * 255.0f)); };
            line[x] = qRgba(channel(r), channel(g), channel(b), static_cast<int>(std::lround(coverage * 255.0f)));
        }
    }
    return out;
}

PhosphorGlow::PhosphorGlow(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setZ(-1);
    // While the base constructor runs, a virtual call can't reach this class's `itemChange`, so a
    // parent given here has to be followed explicitly.
    follow(parent);
}

void PhosphorGlow::setGlow(const QColor& glow) {
    if (glow == glow_) return;
    glow_ = glow;
    emit glowChanged();
    update();
}

void PhosphorGlow::setRadius(double radius) {
    if (radius == radius_) return;
    radius_ = radius;
    emit radiusChanged();
    place();
    update();
}

// Uses the same rounding and cap as `glowKernel`, but in points, so the blur has room to fade out.
int PhosphorGlow::margin() const {
    return std::isfinite(radius_) && radius_ > 0.0 ? static_cast<int>(std::ceil(std::min(radius_, 64.0))) : 0;
}

void PhosphorGlow::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // The item is null when the glow loses its parent; `follow` then just drops the old
    // connections.
    if (change == ItemParentHasChanged) follow(value.item);
}

void PhosphorGlow::follow(QQuickItem* source) {
    // Without this, a former parent would go on triggering updates here.
    for (const QMetaObject::Connection& c : watched_) disconnect(c);
    watched_.clear();
    if (!source) return;
    const QMetaObject* meta = source->metaObject();
    // The notify signals are found by name at run time as `QMetaMethod` objects, and that form of
    // `connect` needs the slot as one too.
    const QMetaMethod changed = metaObject()->method(metaObject()->indexOfMethod("sourceChanged()"));
    for (const char* name : kFollowed) {
        const int index = meta->indexOfProperty(name);
        // A property the parent lacks is skipped, so one without text properties is followed by
        // its size and baseline alone.
        if (index < 0) continue;
        const QMetaProperty property = meta->property(index);
        if (property.hasNotifySignal()) watched_.push_back(connect(source, property.notifySignal(), this, changed));
    }
    watched_.push_back(connect(source, &QQuickItem::baselineOffsetChanged, this, &PhosphorGlow::sourceChanged));
    sourceChanged();
}

void PhosphorGlow::sourceChanged() {
    const QQuickItem* source = parentItem();
    if (!source) return;
    place();
    Shape shape = shapeOf(*source);
    // Signals that leave the shape as it was, such as a wider box around the same unelided text,
    // request no repaint here.
    if (shape == shape_) return;
    shape_ = std::move(shape);
    update();
}

PhosphorGlow::Shape PhosphorGlow::shapeOf(const QQuickItem& source) const {
    const QVariant text = source.property("text");
    // A parent without a string `text` gets the default shape, whose `box` is true.
    if (text.typeId() != QMetaType::QString) return {};
    Shape shape;
    shape.box = false;
    shape.font = source.property("font").value<QFont>();
    // A Text that fits its font to its width shows a smaller size than it was given.
    const int shownSize = source.property("fontInfo").value<QJSValue>().property(QStringLiteral("pixelSize")).toInt();
    // A size of 0, as when there is no `fontInfo`, keeps the font as given.
    if (shownSize > 0) shape.font.setPixelSize(shownSize);
    const double left = source.property("leftPadding").toDouble();
    shape.origin = QPointF(left, source.baselineOffset());
    shape.text = text.toString();
    if (source.property("truncated").toBool()) {
        // A width of 100 with paddings of 4 and 6 leaves 90 points for the elided text.
        const double room = source.width() - left - source.property("rightPadding").toDouble();
        shape.text = QFontMetricsF(shape.font).elidedText(shape.text, Qt::ElideRight, room);
    }
    return shape;
}

void PhosphorGlow::place() {
    const QQuickItem* source = parentItem();
    if (!source) return;
    const int m = margin();
    // With a margin of 6, a parent of 100 × 20 gets a glow of 112 × 32 at (−6, −6).
    setPosition(QPointF(-m, -m));
    setSize(QSizeF(source->width() + 2 * m, source->height() + 2 * m));
}

void PhosphorGlow::paint(QPainter* painter) {
    const QQuickItem* source = parentItem();
    if (!source || width() <= 0 || height() <= 0) return;
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int m = margin();
    QImage mask(QSize(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio))),
                QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        // The inner block ends this painter before `glowImage` reads the mask.
        QPainter shape(&mask);
        if (shape_.box) {
            shape.fillRect(QRectF(m, m, source->width(), source->height()), Qt::white);
        } else {
            shape.setFont(shape_.font);
            shape.setPen(Qt::white);
            // The origin is in the parent's points; adding the margin converts it to the glow's,
            // whose top left lies that far outside. `drawText` takes the point as the start of the
            // baseline.
            shape.drawText(shape_.origin + QPointF(m, m), shape_.text);
        }
    }
    QColor colour = glow_;
    colour.setAlphaF(glow_.alphaF() * 0.75);
    // The mask is in device pixels, so the radius is scaled to match: 6 points at a ratio of 2
    // blur over 12 pixels.
    painter->drawImage(QPointF(0, 0), glowImage(mask, radius_ * ratio, colour));
    ++paintCount_;
    emit painted();
}
