#pragma once
#include <QImage>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "Theme/BandedPaintedItem.hpp"
#include "TerritoryPanel/TerritoryController.hpp"

// The territory panel's board: the controller's latest frame drawn in one pass, repainted as frames come;
// empty before the first one. It takes no mouse events. The picture is drawn once per frame shown and handed
// to the bands it is shown in.
class TerritoryBoard : public BandedPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TerritoryController* controller READ controller WRITE setController NOTIFY controllerChanged)
public:
    explicit TerritoryBoard(QQuickItem* parent = nullptr);

    TerritoryController* controller() const { return controller_; }
    void setController(TerritoryController* controller);
    void paintBand(QPainter* painter, const QRectF& band) override;

signals:
    void controllerChanged();

private:
    void refresh();
    int framesPerPicture() const;
    // The whole picture of the current frame at `ratio` device pixels a point, drawn at most once per frame.
    const QImage& picture(double ratio);

    QPointer<TerritoryController> controller_;
    QMetaObject::Connection repaint_;
    QImage picture_;
    bool stale_ = true;
    bool showing_ = false;  // a frame is shown
    int passed_ = 0;        // frames passed over since the one shown
};
