/*
 * Turns the controller's frame signal into pictures of the board. refresh decides whether a frame
 * is passed over or asks the base item for a new picture, and drawPicture paints the controller's
 * current state with the scanlines on top.
 */
#include "TerritoryPanel/TerritoryBoard.hpp"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include "TerritoryPanel/TerritoryRenderer.hpp"
#include "Theme/LinePattern.hpp"

TerritoryBoard::TerritoryBoard(QQuickItem* parent) : SwappedPictureItem(parent) {}

void TerritoryBoard::setController(TerritoryController* controller) {
    if (controller == controller_) return;
    // The old connection goes first, so a replaced controller no longer redraws this board.
    QObject::disconnect(repaint_);
    controller_ = controller;
    if (controller_) repaint_ = connect(controller_, &TerritoryController::frameChanged, this, [this] { refresh(); });
    refresh();
    emit controllerChanged();
}

template <typename T>
void TerritoryBoard::setScanlines(T& field, const T& value) {
    if (field == value) return;
    field = value;
    emit scanlinesChanged();
    // Before a frame is shown the value is only stored; the first picture reads it.
    if (showing_) showNewPicture();
}

void TerritoryBoard::setScanlineSpacing(double spacing) { setScanlines(scanlineSpacing_, spacing); }
void TerritoryBoard::setScanlineColor(const QColor& colour) { setScanlines(scanlineColor_, colour); }
void TerritoryBoard::setScanlineOffset(double offset) { setScanlines(scanlineOffset_, offset); }

void TerritoryBoard::refresh() {
    const bool hasFrame = hasPicture();
    // With two frames a picture, the first frame after a shown one makes passed_ 1 and is skipped,
    // the second makes it 2 and is drawn. A first frame, or the loss of the frame, is not held
    // back.
    if (hasFrame && showing_ && ++passed_ < framesPerPicture()) return;
    passed_ = 0;
    showing_ = hasFrame;
    showNewPicture();
}

// Without a GPU the window's renderer copies every picture, and what covers it, pixel by pixel: there the board
// shows every second step of the game (15 pictures a second), which still steps 30 times a second.
int TerritoryBoard::framesPerPicture() const {
    const QQuickWindow* shownIn = window();
    const QSGRendererInterface* renderer = shownIn ? shownIn->rendererInterface() : nullptr;
    return renderer && renderer->graphicsApi() == QSGRendererInterface::Software ? 2 : 1;
}

bool TerritoryBoard::hasPicture() const { return controller_ && controller_->frame(); }

void TerritoryBoard::drawPicture(QPainter& painter, QSizeF size) {
    // Needs hasPicture() to hold, as both the controller and its frame are dereferenced.
    drawTerritoryBoard(painter, *controller_->frame(), controller_->highlight(), controller_->cutFlash(), size);
    drawPatternRows(painter, size, scanlineSpacing_, scanlineColor_, scanlineOffset_);
}
