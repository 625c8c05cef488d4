#pragma once
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "Extras/WhiteboardInk.hpp"

// The whiteboard's drawing surface: a press starts a stroke with the selected tool, every move of the pointer
// carries it on, the release finishes it. What it shows lives only as long as the item.
class WhiteboardSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Tool tool READ tool WRITE setTool NOTIFY toolChanged)
    Q_PROPERTY(int strokeCount READ strokeCount NOTIFY strokesChanged)
public:
    enum Tool { Pencil, Eraser };
    Q_ENUM(Tool)

    explicit WhiteboardSurface(QQuickItem* parent = nullptr);

    Tool tool() const { return tool_; }
    void setTool(Tool tool);
    int strokeCount() const { return int(ink_.strokes().size()); }
    const WhiteboardInk& ink() const { return ink_; }

    // Wipes the board; the tool stays.
    Q_INVOKABLE void clear();

    void paint(QPainter* painter) override;

signals:
    void toolChanged();
    void strokesChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void fitInk();
    void finishStroke();

    WhiteboardInk ink_;
    Tool tool_ = Pencil;
};
