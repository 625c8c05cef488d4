#include "Chrome/ModalLayer.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

ModalLayer::ModalLayer(QQuickItem* parent) : QQuickItem(parent) {
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setAcceptTouchEvents(true);
    // A press it takes stays its own: no handler behind it that saw the press too may take the drag over.
    setKeepMouseGrab(true);
    setKeepTouchGrab(true);
}

ModalLayer::~ModalLayer() { releaseKeys(false); }

void ModalLayer::setContent(QQuickItem* content) {
    if (content == content_) return;
    releaseKeys();
    content_ = content;
    emit contentChanged();
    holdKeys();
}

void ModalLayer::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange) {
        // Leaving its window (as the window goes), it gives the focus back nowhere.
        releaseKeys(change == ItemVisibleHasChanged);
        holdKeys();
    }
}

void ModalLayer::holdKeys() {
    QQuickWindow* shownIn = window();
    if (!content_ || !shownIn || !isVisible() || holding_) return;
    holding_ = shownIn;
    focusBefore_ = shownIn->activeFocusItem();
    // Installed anew, so that it comes before every other application-wide filter (the gear keys).
    qApp->installEventFilter(this);
    focusWatch_ = connect(shownIn, &QQuickWindow::activeFocusItemChanged, this, &ModalLayer::keepFocus,
                          Qt::QueuedConnection);
    keepFocus();
}

void ModalLayer::releaseKeys(bool giveBack) {
    if (!holding_) return;
    qApp->removeEventFilter(this);
    disconnect(focusWatch_);
    holding_.clear();
    if (giveBack && focusBefore_ && !inContent(focusBefore_)) focusBefore_->forceActiveFocus();
    focusBefore_.clear();
}

void ModalLayer::keepFocus() {
    if (!holding_ || !content_) return;
    if (!inContent(holding_->activeFocusItem())) content_->forceActiveFocus();
}

bool ModalLayer::inContent(const QQuickItem* item) const {
    for (; item; item = item->parentItem()) {
        if (item == content_) return true;
    }
    return false;
}

bool ModalLayer::ofWindow(const QObject* object) const {
    if (object == holding_) return true;
    const auto* item = qobject_cast<const QQuickItem*>(object);
    return item && item->window() == holding_;
}

bool ModalLayer::quits(const QKeyEvent& event) { return event.matches(QKeySequence::Quit); }

bool ModalLayer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    if (!holding_ || !ofWindow(watched)) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (type == QEvent::ShortcutOverride) {
        if (quits(key)) return false;
        // Taken for the focused item: the window's shortcuts stay quiet and the key goes on as a key press.
        event->accept();
        return true;
    }
    // A key press reaches the window first, then its focused item and that item's parents in turn.
    const QQuickItem* target = watched == holding_ ? holding_->activeFocusItem() : qobject_cast<const QQuickItem*>(watched);
    return !inContent(target);
}

void ModalLayer::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ModalLayer::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void ModalLayer::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ModalLayer::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void ModalLayer::wheelEvent(QWheelEvent* event) { event->accept(); }
void ModalLayer::hoverEnterEvent(QHoverEvent* event) { event->accept(); }
void ModalLayer::hoverMoveEvent(QHoverEvent* event) { event->accept(); }
void ModalLayer::hoverLeaveEvent(QHoverEvent* event) { event->accept(); }
void ModalLayer::touchEvent(QTouchEvent* event) { event->accept(); }
