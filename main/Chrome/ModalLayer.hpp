#pragma once
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

// What holds the window back behind a sheet or a question: laid over the window's content (and under the
// sheet), it takes every click, drag, wheel turn, hover and touch that reaches it, so nothing behind it
// answers, not even a drag handler that would take over a press. Given `content` (the sheet's or question's
// own items), it also holds the keyboard while it is shown: the focus is kept in `content`, keys reach only
// items inside it, and no shortcut of the window fires, except quitting (the standard Quit keys, Ctrl+Q).
// Whatever is drawn above it holds the keys instead: a question shown over a sheet, a menu or popover opened
// over it. While any layer holds a window's keys, the window says so (its property `holdsKeys`), so the
// application's own key handlers leave them alone. When it goes, the focus goes back where it was, or to the
// window itself when it was nowhere.
class ModalLayer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)
public:
    explicit ModalLayer(QQuickItem* parent = nullptr);
    ~ModalLayer() override;

    QQuickItem* content() const { return content_; }
    void setContent(QQuickItem* content);

signals:
    void contentChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void touchEvent(QTouchEvent* event) override;

private:
    // Starts or ends holding the keyboard as the layer shows or goes.
    void holdKeys();
    // Stops holding the keys; with `giveBack`, the focus goes back where it was before.
    void releaseKeys(bool giveBack = true);
    void keepFocus();
    bool inContent(const QQuickItem* item) const;
    // Whether `item` may have the keys: it lies in `content` or is shown above this layer.
    bool mayHaveKeys(const QQuickItem* item) const;
    bool shownAbove(const QQuickItem* item) const;
    bool ofWindow(const QObject* object) const;
    static bool quits(const QKeyEvent& event);
    // Marks `window` as holding its keys while some layer holds them.
    static void markWindow(QQuickWindow* window);

    QPointer<QQuickItem> content_;
    QPointer<QQuickWindow> holding_;     // the window whose keys are held
    QPointer<QQuickItem> focusBefore_;   // where the focus was before
    QMetaObject::Connection focusWatch_;
};
