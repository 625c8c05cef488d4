#include "Window/ContentView.hpp"

#include "Layout/LayoutStore.hpp"
#include "Support/Settings.hpp"
#include "Window/QuitCoordinator.hpp"
#include "Window/WindowServices.hpp"

namespace {
const SettingKey<qint64> onboardedKey{QStringLiteral("onboardingVersion"), 0};
}

ContentView::ContentView(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      deps_(dependencies),
      layout_(std::make_unique<LayoutStore>(deps_.settings)),
      confirmation_(deps_.workout, deps_.account, this),
      logExport_(deps_.log, this) {
    connect(&confirmation_, &QuitConfirmation::pushRequested, this, &ContentView::openPushWhenPending);
    deps_.settings.watch(onboardedKey.name, this, [this] { emit onboardingVisibleChanged(); });
}

ContentView::~ContentView() {
    if (appeared_) deps_.quit.detachWindow();
}

QObject* ContentView::layoutObject() { return layout_.get(); }

void ContentView::setTransparent(bool on) {
    if (on == transparent_) return;
    transparent_ = on;
    emit transparentChanged();
    deps_.services.overlayChanged(on);
}

QVariantList ContentView::panelFrames() const {
    QVariantList list;
    for (const QRectF& frame : frames_) list << frame;
    return list;
}

void ContentView::setShowPush(bool shown) {
    if (shown == showPush_) return;
    showPush_ = shown;
    emit showPushChanged();
}

bool ContentView::onboardingVisible() const { return deps_.settings.value(onboardedKey) < onboardingVersion; }

void ContentView::setPanelFrame(const QString& id, const QRectF& frame) {
    const auto it = frames_.constFind(id);
    if (it != frames_.cend() && *it == frame) return;
    frames_.insert(id, frame);
    emit panelFramesChanged();
}

void ContentView::clearPanelFrame(const QString& id) {
    if (frames_.remove(id) > 0) emit panelFramesChanged();
}

void ContentView::appeared() {
    deps_.quit.attachWindow(&confirmation_, deps_.teardown);
    if (appeared_) return;
    appeared_ = true;
    deps_.services.startUsage();
    if (!onboardingVisible()) {
        crashCheck_ = deps_.scheduler.after(1.0, [this] { deps_.services.checkCrashReportsAtLaunch(); });
    }
    deps_.services.checkUpdatesAtLaunch();
}

void ContentView::requestQuit() { deps_.quit.requestQuit(); }

void ContentView::workoutFinished() {
    setTransparent(false);
    deps_.scheduler.post([this] { setShowPush(true); });
}

void ContentView::openPushWhenPending() {
    setTransparent(false);
    deps_.scheduler.post([this] {
        if (deps_.workout.pendingWorkoutId()) setShowPush(true);
    });
}
