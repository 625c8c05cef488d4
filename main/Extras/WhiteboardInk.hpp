#pragma once
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <optional>

enum class WhiteboardTool { pencil, eraser };

struct WhiteboardStroke {
    QList<QPointF> points;
    WhiteboardTool tool = WhiteboardTool::pencil;
    double lineWidth = 3;
};

// What is drawn on the whiteboard: the finished strokes in order, the one being drawn, and the picture they
// make on a transparent image. Pencil strokes are cyan, 3 points wide; eraser strokes, 26 points wide, clear
// what lies under them. The picture grows with each new point instead of being drawn again from the start,
// which gives the same pixels as replaying the strokes in order.
class WhiteboardInk {
public:
    static constexpr double pencilWidth = 3;
    static constexpr double eraserWidth = 26;

    // The picture's size in points and the device pixels per point; the strokes are drawn again.
    void setSize(QSize points, double pixelRatio);

    // A press at `at`: a new stroke with the current tool, drawn as a dot.
    void begin(QPointF at, WhiteboardTool tool);
    // The pointer moved: the stroke goes on to `at` (with the tool and width it began with).
    void extend(QPointF at);
    // The pointer was released: the stroke is finished where it was last extended.
    void end();
    // Nothing drawn; the tool stays.
    void clear();

    const QList<WhiteboardStroke>& strokes() const { return strokes_; }
    const std::optional<WhiteboardStroke>& current() const { return current_; }
    const QImage& image() const { return image_; }

private:
    void redraw();

    QList<WhiteboardStroke> strokes_;
    std::optional<WhiteboardStroke> current_;
    QImage image_;
};
