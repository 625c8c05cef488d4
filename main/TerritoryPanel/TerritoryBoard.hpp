#pragma once
#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "Theme/SwappedPictureItem.hpp"
#include "TerritoryPanel/TerritoryController.hpp"

// The territory panel's board: the controller's latest frame drawn in one pass, drawn anew as frames come;
// empty before the first one. It takes no mouse events. It draws its panel's scanlines too (lines one point high,
// `scanlineSpacing` apart in `scanlineColor`, the first `scanlineOffset` points above its top), none while
// their colour is transparent.
class TerritoryBoard : public SwappedPictureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TerritoryController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(double scanlineSpacing READ scanlineSpacing WRITE setScanlineSpacing NOTIFY scanlinesChanged)
    Q_PROPERTY(QColor scanlineColor READ scanlineColor WRITE setScanlineColor NOTIFY scanlinesChanged)
    Q_PROPERTY(double scanlineOffset READ scanlineOffset WRITE setScanlineOffset NOTIFY scanlinesChanged)
public:
    explicit TerritoryBoard(QQuickItem* parent = nullptr);

    TerritoryController* controller() const { return controller_; }
    void setController(TerritoryController* controller);
    double scanlineSpacing() const { return scanlineSpacing_; }
    void setScanlineSpacing(double spacing);
    QColor scanlineColor() const { return scanlineColor_; }
    void setScanlineColor(const QColor& colour);
    double scanlineOffset() const { return scanlineOffset_; }
    void setScanlineOffset(double offset);

signals:
    void controllerChanged();
    void scanlinesChanged();

protected:
    bool hasPicture() const override;
    void drawPicture(QPainter& painter, QSizeF size) override;

private:
    void refresh();
    int framesPerPicture() const;
    template <typename T>
    void setScanlines(T& field, const T& value);

    QPointer<TerritoryController> controller_;
    QMetaObject::Connection repaint_;
    double scanlineSpacing_ = 3.0;
    QColor scanlineColor_ = Qt::transparent;
    double scanlineOffset_ = 0.0;
    bool showing_ = false;  // a frame is shown
    int passed_ = 0;        // frames passed over since the one shown
};
