#pragma once
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "TerritoryPanel/TerritoryController.hpp"

// The territory panel's board: the controller's latest frame drawn in one pass, repainted with every frame;
// empty before the first one. It takes no mouse events.
class TerritoryBoard : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TerritoryController* controller READ controller WRITE setController NOTIFY controllerChanged)
public:
    explicit TerritoryBoard(QQuickItem* parent = nullptr);

    TerritoryController* controller() const { return controller_; }
    void setController(TerritoryController* controller);
    void paint(QPainter* painter) override;

signals:
    void controllerChanged();

private:
    void refresh();

    QPointer<TerritoryController> controller_;
    QMetaObject::Connection repaint_;
};
