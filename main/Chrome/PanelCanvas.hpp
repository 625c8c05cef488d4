#pragma once
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "Layout/PanelID.hpp"

class LayoutStore;
class PanelsModel;

// The panel canvas's own logic: which built-in panels it frames and which it shows as chips (on the canvas,
// in the bottom bar, or following the pointer), the geometry handed to each frame, the chip being dragged,
// its last measured size, and what chips and frames write into the layout store. Panels are named by their
// raw value ("heartRate"); a name that is no panel changes nothing. Main thread only.
class PanelCanvas : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window over its layout store and panels")
    // Raw id -> "panel", "placedChip", "barChip" or "draggedChip"; panels with nothing to show are absent.
    Q_PROPERTY(QVariantMap layers READ layers NOTIFY layersChanged)
    // Raw id -> the panel's geometry {x, y, scaleX, scaleY, minimized, chipX, chipY} for every kind.
    Q_PROPERTY(QVariantMap states READ states NOTIFY statesChanged)
    // Neither a frame nor a chip to show.
    Q_PROPERTY(bool empty READ empty NOTIFY layersChanged)
    Q_PROPERTY(bool hasBarChips READ hasBarChips NOTIFY layersChanged)
    // Overlay mode; layout editing is on while customizing and not in overlay mode.
    Q_PROPERTY(bool overlay READ overlay WRITE setOverlay NOTIFY editingChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QSizeF canvasSize READ canvasSize WRITE setCanvasSize NOTIFY canvasSizeChanged)
    // Where the toolbar lies over the canvas (with its shadow and a little air) while it is at its default place,
    // the top left as a row; empty elsewhere. Every panel is drawn clear of it.
    Q_PROPERTY(QRectF toolbarBand READ toolbarBand WRITE setToolbarBand NOTIFY toolbarBandChanged)
    Q_PROPERTY(QString draggedChip READ draggedChip NOTIFY chipDragChanged)
    Q_PROPERTY(QPointF dragLocation READ dragLocation NOTIFY chipDragChanged)
public:
    PanelCanvas(LayoutStore& layout, const PanelsModel& panels, QObject* parent = nullptr);

    QVariantMap layers() const { return layers_; }
    QVariantMap states() const;
    bool empty() const;
    bool hasBarChips() const;
    bool overlay() const { return overlay_; }
    void setOverlay(bool on);
    bool editing() const;
    QSizeF canvasSize() const { return canvasSize_; }
    void setCanvasSize(QSizeF size);
    QRectF toolbarBand() const { return toolbarBand_; }
    void setToolbarBand(QRectF band);
    QString draggedChip() const;
    QPointF dragLocation() const { return dragLocation_; }

    // A frame's gesture ended: the panel's whole state becomes `state`.
    Q_INVOKABLE void setPanelState(const QString& panel, const QVariantMap& state);
    // A chip drag moved to `location` (canvas coordinates); only while editing.
    Q_INVOKABLE void chipMoved(const QString& panel, QPointF location);
    // A chip drag ended at `location`: while editing and once the canvas has been measured, the chip goes
    // back to the bar when dropped in the bottom band, else it is placed there. The drag ends either way.
    Q_INVOKABLE void chipDropped(const QString& panel, QPointF location);
    // A chip's click: the panel comes back expanded; its chip position stays for the next time.
    Q_INVOKABLE void restore(const QString& panel);
    Q_INVOKABLE void remove(const QString& panel);

signals:
    void layersChanged();
    void statesChanged();
    void editingChanged();
    void canvasSizeChanged();
    void toolbarBandChanged();
    void chipDragChanged();

private:
    void update();
    void endDrag();

    LayoutStore& layout_;
    const PanelsModel& panels_;
    QVariantMap layers_;
    bool overlay_ = false;
    QSizeF canvasSize_;
    QRectF toolbarBand_;
    std::optional<PanelID> dragged_;
    QPointF dragLocation_;
};
