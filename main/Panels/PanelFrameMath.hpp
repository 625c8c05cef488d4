#pragma once
// The movable frame's arithmetic for the views: a panel state travels as a map {x, y, scaleX, scaleY,
// minimized, chipX, chipY} (chip members absent when there is no chip position); edges are ResizeEdge values.
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <QVariant>
#include <QVariantMap>

#include "Layout/PanelState.hpp"

class PanelFrameMath : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double baseWidth READ baseWidth CONSTANT)
    Q_PROPERTY(double baseHeight READ baseHeight CONSTANT)
    Q_PROPERTY(double dragThreshold READ dragThreshold CONSTANT)
public:
    using QObject::QObject;

    static double baseWidth();
    static double baseHeight();
    static double dragThreshold();

    Q_INVOKABLE double clampScale(double x) const;
    Q_INVOKABLE double clamp01(double x) const;
    // {dScaleWidth, dScaleHeight, dCenterWidth, dCenterHeight}
    Q_INVOKABLE QVariantMap live(int edge, double dx, double dy, double baseWidth, double baseHeight,
                                 double scaleX, double scaleY) const;
    // Where the panel is drawn now, from its stored state and the live values of the gestures in progress
    // (`resize` as `live` gives it), fitted whole inside the canvas and clear of `keepOut` (empty for none):
    // {scaleX, scaleY, centreX, centreY, box, shiftX, shiftY}; box is the laid-out box as drawn, shift how far
    // its centre was moved from its stored place.
    Q_INVOKABLE QVariantMap placement(const QVariantMap& state, double canvasWidth, double canvasHeight, double dragX,
                                      double dragY, const QVariantMap& resize, double pinchScale,
                                      double laidOutWidth, double laidOutHeight, const QRectF& keepOut) const;
    // The state to write at the end of each gesture; undefined when nothing is to be written.
    Q_INVOKABLE QVariant endMove(const QVariantMap& state, double canvasWidth, double canvasHeight, double dx,
                                 double dy) const;
    Q_INVOKABLE QVariant endPinch(const QVariantMap& state, double magnification) const;
    Q_INVOKABLE QVariant endResize(const QVariantMap& state, double canvasWidth, double canvasHeight, int edge,
                                   double dx, double dy, double baseWidth, double baseHeight) const;
    Q_INVOKABLE QVariantMap minimized(const QVariantMap& state) const;

    static PanelState stateFromMap(const QVariantMap& map);
    static QVariantMap mapFromState(const PanelState& state);
};
