#include "TerritoryPanel/TerritoryBoard.hpp"

#include "TerritoryPanel/TerritoryRenderer.hpp"

TerritoryBoard::TerritoryBoard(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setOpaquePainting(false);
    setAcceptedMouseButtons(Qt::NoButton);
}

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
    setOpaquePainting(controller_ && controller_->frame());
    update();
}

void TerritoryBoard::paint(QPainter* painter) {
    if (!controller_ || !controller_->frame()) return;
    drawTerritoryBoard(*painter, *controller_->frame(), controller_->highlight(), controller_->cutFlash(),
                       QSizeF(width(), height()));
}
