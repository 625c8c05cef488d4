/*
 * Translates between the string-keyed maps and plain numbers that QML passes and the typed values
 * of `panel_geometry`, which does nearly all the arithmetic. While a gesture runs, the result of
 * `live` goes into `placement` together with the drag and pinch values, and `placement` says where
 * to draw. When the gesture ends, `endMove`, `endPinch` or `endResize` returns the map to store.
 * The object holds no panel state, so the caller keeps the stored map and passes it in with each
 * call.
 */
#include "Panels/PanelFrameMath.hpp"

#include <QRectF>

#include "Panels/PanelGeometry.hpp"

namespace pg = panel_geometry;

namespace {

constexpr double shadowOffset = 5;

// The range check must come before the cast. It relies on the enumerators running from 0 without
// gaps and on `bottomTrailing` being the last: 7 is accepted, while -1 and 8 give nothing. An edge
// added after it would be refused until this bound moves too.
std::optional<pg::ResizeEdge> edgeFrom(int value) {
    if (value < 0 || value > static_cast<int>(pg::ResizeEdge::bottomTrailing)) return std::nullopt;
    return static_cast<pg::ResizeEdge>(value);
}

std::optional<double> optionalNumber(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QString::fromLatin1(key));
    if (!value.isValid() || value.isNull()) return std::nullopt;
    return value.toDouble();
}

}  // namespace

double PanelFrameMath::baseWidth() { return pg::baseSize.width; }
double PanelFrameMath::baseHeight() { return pg::baseSize.height; }
double PanelFrameMath::dragThreshold() { return pg::dragThreshold; }

double PanelFrameMath::clampScale(double x) const { return pg::clampScale(x); }
double PanelFrameMath::clamp01(double x) const { return pg::clamp01(x); }

// The defaults, centred at full scale and not minimized, apply only to keys that are absent.
// Values are taken as they are, so a scale of 9 stays 9 here and is limited later by the geometry
// functions.
PanelState PanelFrameMath::stateFromMap(const QVariantMap& map) {
    PanelState s;
    s.x = map.value(QStringLiteral("x"), 0.5).toDouble();
    s.y = map.value(QStringLiteral("y"), 0.5).toDouble();
    s.scaleX = map.value(QStringLiteral("scaleX"), 1.0).toDouble();
    s.scaleY = map.value(QStringLiteral("scaleY"), 1.0).toDouble();
    s.minimized = map.value(QStringLiteral("minimized"), false).toBool();
    s.chipX = optionalNumber(map, "chipX");
    s.chipY = optionalNumber(map, "chipY");
    return s;
}

// An absent chip position leaves its key out, which `optionalNumber` reads back as nothing, so a
// state keeps its meaning through a round trip.
QVariantMap PanelFrameMath::mapFromState(const PanelState& s) {
    QVariantMap map{{"x", s.x}, {"y", s.y}, {"scaleX", s.scaleX}, {"scaleY", s.scaleY}, {"minimized", s.minimized}};
    if (s.chipX) map.insert(QStringLiteral("chipX"), *s.chipX);
    if (s.chipY) map.insert(QStringLiteral("chipY"), *s.chipY);
    return map;
}

QVariantMap PanelFrameMath::live(int edge, double dx, double dy, double baseWidth, double baseHeight, double scaleX,
                                 double scaleY) const {
    const auto e = edgeFrom(edge);
    // An unknown edge yields the full set of keys with zeros, so `placement` can take the result
    // like any other and sees no resize.
    if (!e) return {{"dScaleWidth", 0.0}, {"dScaleHeight", 0.0}, {"dCenterWidth", 0.0}, {"dCenterHeight", 0.0}};
    const pg::ResizeLive r = pg::live(*e, {dx, dy}, {baseWidth, baseHeight}, {scaleX, scaleY});
    return {{"dScaleWidth", r.dScale.width},
            {"dScaleHeight", r.dScale.height},
            {"dCenterWidth", r.dCenter.width},
            {"dCenterHeight", r.dCenter.height}};
}

QVariantMap PanelFrameMath::placement(const QVariantMap& state, double canvasWidth, double canvasHeight, double dragX,
                                      double dragY, const QVariantMap& resize, double pinchScale, double laidOutWidth,
                                      double laidOutHeight, const QRectF& keepOut) const {
    pg::LiveState live;
    live.dragOffset = {dragX, dragY};
    // A key missing from `resize` gives an invalid variant, which converts to 0. An empty map
    // therefore means that no resize is running.
    live.resize.dScale = {resize.value(QStringLiteral("dScaleWidth")).toDouble(),
                          resize.value(QStringLiteral("dScaleHeight")).toDouble()};
    live.resize.dCenter = {resize.value(QStringLiteral("dCenterWidth")).toDouble(),
                           resize.value(QStringLiteral("dCenterHeight")).toDouble()};
    live.pinchScale = pinchScale;
    const PanelState stored = stateFromMap(state);
    const pg::Size canvas{canvasWidth, canvasHeight};
    const pg::Size scale = pg::drawnScale(stored, live);
    const pg::Size centre = pg::drawnCentre(stored, canvas, live);
    const pg::Rect box = pg::drawnBox(stored, canvas, live, {laidOutWidth, laidOutHeight});
    // The frame's hard shadow lies 5 points right of and below the box, scaled with it.
    const pg::Size shadow{shadowOffset * scale.width, shadowOffset * scale.height};
    const pg::Fit fit = pg::fitBox(box, shadow, canvas, {keepOut.x(), keepOut.y(), keepOut.width(), keepOut.height()});
    // `fitBox` may have moved or shrunk the box, so the centre is taken from its result and not
    // from `centre`.
    const double centreX = fit.box.x + fit.box.width / 2;
    const double centreY = fit.box.y + fit.box.height / 2;
    // The shift is measured from `centre`, which already contains the live drag and resize, so it
    // holds only what the fitting added. For example, a 216 wide box at scale 1 centred on 760 in
    // an 800 wide canvas reaches 873 with its shadow; it moves by -73, giving a `centreX` of 687
    // and a `shiftX` of -73.
    return {{"scaleX", scale.width * fit.factor},
            {"scaleY", scale.height * fit.factor},
            {"centreX", centreX},
            {"centreY", centreY},
            {"box", QRectF(fit.box.x, fit.box.y, fit.box.width, fit.box.height)},
            {"shiftX", centreX - centre.width},
            {"shiftY", centreY - centre.height}};
}

QVariant PanelFrameMath::endMove(const QVariantMap& state, double canvasWidth, double canvasHeight, double dx,
                                 double dy) const {
    const auto next = pg::endMove(stateFromMap(state), {canvasWidth, canvasHeight}, {dx, dy});
    // An invalid variant arrives in QML as undefined, which tells the view to leave the stored
    // state alone.
    return next ? QVariant(mapFromState(*next)) : QVariant();
}

// Unlike the other two gestures this one always returns a map, since scales do not depend on the
// canvas size.
QVariant PanelFrameMath::endPinch(const QVariantMap& state, double magnification) const {
    return mapFromState(pg::endPinch(stateFromMap(state), magnification));
}

QVariant PanelFrameMath::endResize(const QVariantMap& state, double canvasWidth, double canvasHeight, int edge,
                                   double dx, double dy, double baseWidth, double baseHeight) const {
    const auto e = edgeFrom(edge);
    if (!e) return {};
    const auto next =
        pg::endResize(stateFromMap(state), {canvasWidth, canvasHeight}, *e, {dx, dy}, {baseWidth, baseHeight});
    return next ? QVariant(mapFromState(*next)) : QVariant();
}

// The map is rebuilt through `PanelState`, so keys missing from the input come back filled in.
QVariantMap PanelFrameMath::minimized(const QVariantMap& state) const {
    return mapFromState(stateFromMap(state).withMinimized(true));
}
