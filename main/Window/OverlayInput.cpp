/*
 * Limits a window's mouse input to a set of frames. Each setter stores a changed value, signals it
 * and calls apply, which builds the region from the whole current state, so the setters may be
 * called in any order. On X11 the region becomes the window's input shape, elsewhere its mask.
 */
#include "Window/OverlayInput.hpp"

#include <QGuiApplication>
#include <QRectF>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

QRegion overlayInputRegion(const QVariantList& frames) {
    QRegion region;
    for (const QVariant& frame : frames) {
        // Rounds outwards: x 10.4 with width 20.2 ends at 30.6 and becomes x 10, width 21.
        const QRect rect = frame.toRectF().toAlignedRect();
        if (!rect.isEmpty()) region += rect;
    }
    return region;
}

bool setWindowInputRegion(QWindow& window, const std::optional<QRegion>& region) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        // Elsewhere the window mask is the nearest thing: it also clips the drawing to the frames.
        window.setMask(region ? *region : QRegion());
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!region) {
        // XCB_NONE removes the input shape, so the whole window takes clicks again. An empty
        // region is the opposite case: it sets zero rectangles and lets every click through.
        xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    } else {
        // The input shape is in device pixels.
        const qreal scale = window.devicePixelRatio();
        std::vector<xcb_rectangle_t> rectangles;
        for (const QRect& rect : *region) {
            // Rounded outwards once more after scaling: at 1.25, x 10 with width 21 spans 12.5 to
            // 38.75 and is sent as x 12, width 27. Neighbours may then overlap, which the unsorted
            // ordering below allows.
            const QRect device = QRectF(rect.x() * scale, rect.y() * scale, rect.width() * scale,
                                        rect.height() * scale).toAlignedRect();
            rectangles.push_back({static_cast<int16_t>(device.x()), static_cast<int16_t>(device.y()),
                                  static_cast<uint16_t>(device.width()), static_cast<uint16_t>(device.height())});
        }
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<uint32_t>(rectangles.size()), rectangles.data());
    }
    // xcb buffers requests, so without a flush the new shape could sit unsent.
    xcb_flush(connection);
    return true;
}

OverlayInput::OverlayInput(QObject* parent) : QObject(parent) {}

void OverlayInput::setWindow(QWindow* window) {
    if (window == window_) return;
    if (window_) disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    if (window_) connect(window_, &QWindow::visibleChanged, this, &OverlayInput::apply);
    emit windowChanged();
    apply();
}

void OverlayInput::setPassThrough(bool on) {
    if (on == passThrough_) return;
    passThrough_ = on;
    emit passThroughChanged();
    apply();
}

void OverlayInput::setFrames(const QVariantList& frames) {
    if (frames == frames_) return;
    frames_ = frames;
    emit framesChanged();
    apply();
}

void OverlayInput::apply() {
    if (!window_ || !window_->handle()) return;  // applied again once the window is shown
    setWindowInputRegion(*window_, passThrough_ ? std::optional<QRegion>(overlayInputRegion(frames_)) : std::nullopt);
}
