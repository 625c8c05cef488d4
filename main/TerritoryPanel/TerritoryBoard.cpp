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
    if (controller_) repaint_ = connect(controller_, &TerritoryController::frameChanged, this, [this] { update(); });
    update();
    emit controllerChanged();
}

void TerritoryBoard::paint(QPainter* painter) {
    if (!controller_ || !controller_->frame()) return;
    drawTerritoryBoard(*painter, *controller_->frame(), controller_->highlight(), controller_->cutFlash(),
                       QSizeF(width(), height()));
}
