#include "TerritoryPanel/TerritoryBoard.hpp"

#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <cmath>

#include "TerritoryPanel/TerritoryRenderer.hpp"
#include "util/rounding.hpp"

TerritoryBoard::TerritoryBoard(QQuickItem* parent) : BandedPaintedItem(parent) {}

void TerritoryBoard::setController(TerritoryController* controller) {
    if (controller == controller_) return;
    QObject::disconnect(repaint_);
    controller_ = controller;
    if (controller_) repaint_ = connect(controller_, &TerritoryController::frameChanged, this, [this] { refresh(); });
    refresh();
    emit controllerChanged();
}

// Once there is a frame the board covers its whole area: told so, the renderer leaves out whatever lies under it
// instead of painting it again behind every new frame.
void TerritoryBoard::refresh() {
    stale_ = true;
    const bool hasFrame = controller_ && controller_->frame();
    if (hasFrame && showing_ && ++passed_ < framesPerPicture()) return;
    passed_ = 0;
    showing_ = hasFrame;
    setBandsOpaque(hasFrame);
    updateBands();
}

// Without a GPU the window's renderer copies every picture, and what covers it, pixel by pixel: there the board
// shows every second step of the game (15 pictures a second), which still steps 30 times a second.
int TerritoryBoard::framesPerPicture() const {
    const QQuickWindow* shownIn = window();
    const QSGRendererInterface* renderer = shownIn ? shownIn->rendererInterface() : nullptr;
    return renderer && renderer->graphicsApi() == QSGRendererInterface::Software ? 2 : 1;
}

void TerritoryBoard::paintBand(QPainter* painter, const QRectF& band) {
    if (!controller_ || !controller_->frame()) return;
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QRectF(QPointF(0, 0), band.size()), picture(ratio),
                       QRectF(band.left() * ratio, band.top() * ratio, band.width() * ratio, band.height() * ratio));
}

const QImage& TerritoryBoard::picture(double ratio) {
    const QSize pixels(rounding::to_int<int>(std::ceil(width() * ratio)), rounding::to_int<int>(std::ceil(height() * ratio)));
    if (!stale_ && picture_.size() == pixels && picture_.devicePixelRatio() == ratio) return picture_;
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    QPainter painter(&picture_);
    drawTerritoryBoard(painter, *controller_->frame(), controller_->highlight(), controller_->cutFlash(),
                       QSizeF(width(), height()));
    stale_ = false;
    return picture_;
}
