#include "Chrome/ModalLayer.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include "Chrome/StackingOrder.hpp"

namespace {

// Every layer that holds a window's keys now.
QList<const ModalLayer*>& holders() {
    static QList<const ModalLayer*> layers;
    return layers;
}

}  // namespace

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

void ModalLayer::componentComplete() {
    QQuickItem::componentComplete();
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
    // Not before its view is complete: until then, the view's own visibility may not be set yet.
    if (!content_ || !shownIn || !isVisible() || !isComponentComplete() || holders().contains(this)) return;
    holding_ = shownIn;
    focusBefore_ = shownIn->activeFocusItem();
    holders().append(this);
    markWindow(shownIn);
    // Installed anew, so that it comes before every other application-wide filter (the gear keys).
    qApp->installEventFilter(this);
    focusWatch_ = connect(shownIn, &QQuickWindow::activeFocusItemChanged, this, &ModalLayer::keepFocus,
                          Qt::QueuedConnection);
    keepFocus();
}

void ModalLayer::releaseKeys(bool giveBack) {
    if (holders().removeAll(this) == 0) return;
    qApp->removeEventFilter(this);
    disconnect(focusWatch_);
    QQuickWindow* held = holding_;  // none when the window went first
    holding_.clear();
    if (held) markWindow(held);
    if (held && giveBack && focusBefore_ && !inContent(focusBefore_)) focusBefore_->forceActiveFocus();
    // A hidden item keeps its focus: with nowhere to go back to, the focus leaves `content` all the same.
    for (QQuickItem* focused = held ? held->activeFocusItem() : nullptr; giveBack && inContent(focused);) {
        focused->setFocus(false);
        if (held->activeFocusItem() == focused) break;
        focused = held->activeFocusItem();
    }
    focusBefore_.clear();
}

void ModalLayer::markWindow(QQuickWindow* window) {
    bool held = false;
    for (const ModalLayer* layer : holders()) held = held || layer->holding_ == window;
    window->setProperty("holdsKeys", held);
}

void ModalLayer::keepFocus() {
    if (!holding_ || !content_) return;
    if (!mayHaveKeys(holding_->activeFocusItem())) content_->forceActiveFocus();
}

bool ModalLayer::inContent(const QQuickItem* item) const {
    for (; item; item = item->parentItem()) {
        if (item == content_) return true;
    }
    return false;
}

bool ModalLayer::mayHaveKeys(const QQuickItem* item) const { return inContent(item) || shownAbove(item); }

bool ModalLayer::shownAbove(const QQuickItem* item) const {
    // A hidden item keeps its focus, but it holds no keys.
    return item && item->isVisible() && drawnAbove(item, this);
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
    if (type == QEvent::ShortcutOverride) {
        if (quits(static_cast<const QKeyEvent&>(*event))) return false;
        // Something shown above holds the keys and its own shortcuts: a question over this one, a menu opened
        // over it.
        const QQuickItem* focus = holding_->activeFocusItem();
        if (!inContent(focus) && shownAbove(focus)) return false;
        // Taken for the focused item: the window's shortcuts stay quiet and the key goes on as a key press.
        event->accept();
        return true;
    }
    // A key press reaches the window first, then its focused item and that item's parents in turn.
    const QQuickItem* target = watched == holding_ ? holding_->activeFocusItem() : qobject_cast<const QQuickItem*>(watched);
    return !mayHaveKeys(target);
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
