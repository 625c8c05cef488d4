/*
 * Opens, raises and drops the single creator window by making and releasing its model; a set
 * model_ is what counts as open. The alerts object belongs to the window and outlives each model,
 * so closing has to settle its open question first.
 */
#include "WorkoutCreator/CreatorWindow.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "Support/AppLog.hpp"

namespace {

std::optional<QRectF> availableArea() {
    QScreen* screen = nullptr;
    if (QWindow* focus = QGuiApplication::focusWindow()) screen = focus->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return QRectF(screen->availableGeometry());
}

}  // namespace

CreatorWindow::CreatorWindow(WorkoutControls& controls, StartConfirmation& confirmation,
                             std::function<QString()> folder, QObject* parent)
    : QObject(parent), controls_(controls), confirmation_(confirmation), folder_(std::move(folder)) {}

CreatorWindow::~CreatorWindow() = default;

QRectF CreatorWindow::frameFor(std::optional<QRectF> available) {
    const QRectF base = available.value_or(QRectF(0, 0, 1280, 800));
    const double dx = 0.06 * base.width();
    const double dy = 0.06 * base.height();
    // A 1280 × 800 area gives margins of 76.8 and 48, leaving 1126.4 × 704; show rounds this to
    // whole pixels.
    return base.adjusted(dx, dy, -dx, -dy);
}

void CreatorWindow::show(const QString& editing) {
    if (isOpen()) {
        emit raiseRequested();
    } else {
        frame_ = frameFor(availableArea()).toRect();
        model_ = std::make_unique<CreatorModel>(CreatorModel::Dependencies{
            controls_, confirmation_, alerts_, folder_, {}, [this] { emit closeRequested(); }});
        emit openChanged();
        appInfo("creator", QStringLiteral("Opened the workout creator"));
    }
    if (!editing.isEmpty()) model_->load(editing);
}

void CreatorWindow::closed() {
    if (!isOpen()) return;
    // A question still open is declined while the model it refers to exists.
    alerts_.answer(false);
    alerts_.dismissAlert();
    // The window's bindings let go of the creator before it goes.
    std::unique_ptr<CreatorModel> gone = std::move(model_);
    emit openChanged();
    // Deletion waits for the event loop, so model code still on the call stack can finish.
    gone.release()->deleteLater();
}
