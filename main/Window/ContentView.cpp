/*
 * Builds the main window's stores, panels and popovers, wires them together and keeps the window's
 * own state. Much of it exists only when a sensor store or account store was given, so the
 * pointers handed to QML can be null. Setters signal real changes only, while values kept in the
 * settings signal through watches. A finished workout, a quit or start confirmation asking for a
 * push, and a workout already waiting at launch all end in `openPushWhenPending`. `appeared`
 * attaches the window to the quit coordinator and starts the launch work once.
 */
#include "Window/ContentView.hpp"

#include <QPointer>

#include "Account/AccountStatus.hpp"
#include "Account/AccountStore.hpp"
#include "Chrome/PanelCanvas.hpp"
#include "Chrome/ToolbarPlace.hpp"
#include "Extras/ExtraPanels.hpp"
#include "Extras/ExtrasStore.hpp"
#include "Layout/LayoutStore.hpp"
#include "Onboarding/OnboardingFlow.hpp"
#include "Panels/PanelsModel.hpp"
#include "Popovers/AccountPopover.hpp"
#include "Popovers/SensorWorkoutControls.hpp"
#include "Popovers/ToolbarPopovers.hpp"
#include "Push/PushPopover.hpp"
#include "SensorStore/DeviceFilter.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/Settings.hpp"
#include "TerritoryPanel/AccountTerritory.hpp"
#include "Support/SiteAddresses.hpp"
#include "Window/HelpMenu.hpp"
#include "Window/PanelFeed.hpp"
#include "Window/QuitCoordinator.hpp"
#include "Window/WindowReactions.hpp"
#include "SupportServices/WindowServices.hpp"
#include "Workout/FtpResultSheet.hpp"
#include "Workout/FtpSheetFeed.hpp"
#include "recording/workout_recording.hpp"

namespace {
// A missing entry reads as 0, the lowest stored version.
const SettingKey<qint64> onboardedKey{OnboardingFlow::completedKey, 0};
const SettingKey<bool> showAllKey{DeviceFilter::showAllKey, false};
}

// Members are made in the order the class declares them, and later ones take references or
// pointers to earlier ones: the canvas to the layout and panels, the extra panels to the territory
// account. They are destroyed in reverse, so a user goes before what it uses. Moving a declaration
// can break both.
ContentView::ContentView(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      deps_(dependencies),
      layout_(std::make_unique<LayoutStore>(deps_.settings)),
      panels_(std::make_unique<PanelsModel>()),
      canvas_(std::make_unique<PanelCanvas>(*layout_, *panels_)),
      toolbarPlace_(std::make_unique<ToolbarPlace>(*layout_)),
      extras_(std::make_unique<ExtrasStore>(deps_.settings)),
      territoryAccount_(deps_.accountStore
                            ? std::make_unique<AccountTerritory>(*deps_.accountStore, *deps_.accountStore)
                            : nullptr),
      extraPanels_(std::make_unique<ExtraPanels>(
          deps_.settings, deps_.clock, deps_.scheduler,
          ExtraPanelSources{deps_.sensors, territoryAccount_.get(), &deps_.services})),
      toolbarStatus_(std::make_unique<ToolbarStatus>(deps_.sensors, deps_.account)),
      confirmation_(deps_.workout, deps_.account, this),
      logExport_(deps_.log, this) {
    connect(&confirmation_, &QuitConfirmation::pushRequested, this, &ContentView::openPushWhenPending);
    if (deps_.accountStore) accountPopover_ = std::make_unique<AccountPopover>(*deps_.accountStore);
    // The hooks look at the stores each time they are called, so the sheet sees the present state,
    // and each copes with a store that is absent.
    onboarding_ = std::make_unique<OnboardingFlow>(OnboardingFlow::Hooks{
        deps_.settings,
        [this] { return deps_.sensors && !deps_.sensors->connectedIDs().isEmpty(); },
        [this] { return deps_.accountStore && deps_.accountStore->stravaConnected(); },
        [this] {
            // The conditional yields a temporary optional, which the const reference keeps alive
            // to the end of the lambda.
            const auto& user = deps_.accountStore ? deps_.accountStore->user() : std::nullopt;
            return user && user->strava.athlete_name ? QString::fromStdString(*user->strava.athlete_name) : QString();
        },
        [this](bool on) { deps_.services.setUsageSharing(on); },
        [this](const QString& furthest, bool finished) { deps_.services.onboardingReport(furthest, finished); },
        [this](const QUrl& url) {
            if (deps_.openUrl) deps_.openUrl(url);
        },
        SiteAddresses::site()});
    // The last known visibility, set before the watch below so that the watch can tell a real
    // change from a write that leaves the sheet as it was.
    onboardingShown_ = onboardingVisible();
    if (onboardingShown_) onboarding_->present();
    // Presented afresh each time the stored version drops below the current one; going away reports to usage.
    deps_.settings.watch(onboardedKey.name, this, [this] {
        // If the current version were 2, a stored 1 would show the sheet and a stored 2 would hide
        // it. Going from 1 to 2 calls `disappeared` once; another write of 2 calls neither method,
        // though the signal below still goes out.
        const bool shown = onboardingVisible();
        if (shown != onboardingShown_) {
            onboardingShown_ = shown;
            if (shown) {
                onboarding_->present();
            } else {
                onboarding_->disappeared();
            }
        }
        emit onboardingVisibleChanged();
    });
    if (deps_.sensors) {
        // A newly connected sensor or a changed user can alter what the setup hooks answer, so the
        // sheet is refreshed.
        connect(deps_.sensors, &SensorStore::connectedIDsChanged, onboarding_.get(), &OnboardingFlow::refresh);
    }
    if (deps_.accountStore) {
        connect(deps_.accountStore, &AccountStore::userChanged, onboarding_.get(), &OnboardingFlow::refresh);
    }
    deps_.settings.watch(showAllKey.name, this, [this] { emit showAllDevicesChanged(); });
    // Everything in this block needs the sensor store. Without one these members stay null, which
    // is why later uses of `push_` are tested.
    if (deps_.sensors) {
        feed_ = std::make_unique<PanelFeed>(*deps_.sensors, deps_.settings, *panels_);
        // `push_` is made further down, so the callback looks it up when it is called rather than
        // taking the pointer now.
        reactions_ = std::make_unique<WindowReactions>(WindowReactions::Targets{
            *deps_.sensors, *extras_, deps_.settings, deps_.scheduler, deps_.services, [this] { workoutFinished(); },
            [this] {
                if (push_) push_->done();
            },
            deps_.accountStore});
        // The controls come before the toolbar popovers, which take a reference to them; likewise
        // the FTP sheet comes before its feed.
        workoutControls_ = std::make_unique<SensorWorkoutControls>(*deps_.sensors);
        popovers_ = std::make_unique<ToolbarPopovers>(ToolbarPopovers::Dependencies{
            *workoutControls_, *deps_.sensors, deps_.account, deps_.settings, *layout_, *extras_});
        connect(popovers_->startConfirmation(), &StartConfirmation::pushRequested, this,
                &ContentView::openPushWhenPending);
        ftpSheet_ = std::make_unique<FtpResultSheet>();
        ftpFeed_ = std::make_unique<FtpSheetFeed>(*deps_.sensors, *ftpSheet_);
        push_ = std::make_unique<PushPopover>(PushPopover::Dependencies{
            *deps_.sensors, deps_.accountStore,
            [this](usage::UsageOutcome outcome) { deps_.services.workoutOutcome(outcome); }, deps_.openUrl,
            [this] { setShowPush(false); },
            [this](const QByteArray& report) {
                if (deps_.accountStore) deps_.accountStore->sendEquipmentReport(QString::fromUtf8(report));
            }});
        // The Push key leaves with the pending push, and its popover with it.
        connect(deps_.sensors, &SensorStore::pendingPushChanged, this, [this] {
            if (!deps_.sensors->hasPendingPush()) setShowPush(false);
        });
    }
}

QObject* ContentView::accountPopoverObject() const { return accountPopover_.get(); }
QObject* ContentView::pushPopoverObject() const { return push_.get(); }

QObject* ContentView::accountStoreObject() const { return deps_.accountStore; }

ContentView::~ContentView() {
    // Only a window that appeared was attached to the quit coordinator. It is detached here,
    // before the members go, because the coordinator was given a pointer to `confirmation_`.
    if (appeared_) deps_.quit.detachWindow();
}

QObject* ContentView::layoutObject() { return layout_.get(); }
QObject* ContentView::panelsObject() { return panels_.get(); }
QObject* ContentView::canvasObject() { return canvas_.get(); }
QObject* ContentView::toolbarPlaceObject() { return toolbarPlace_.get(); }
QObject* ContentView::extrasObject() { return extras_.get(); }
QObject* ContentView::extraPanelsObject() { return extraPanels_.get(); }
QObject* ContentView::sensorsObject() { return deps_.sensors; }
QObject* ContentView::popoversObject() { return popovers_.get(); }
QObject* ContentView::ftpSheetObject() { return ftpSheet_.get(); }

// The early return keeps the signal for real changes, so a binding that writes the same value back
// does not go round in circles. The other setters do the same.
void ContentView::setShowDevices(bool shown) {
    if (shown == showDevices_) return;
    showDevices_ = shown;
    emit showDevicesChanged();
}

void ContentView::setShowAccount(bool shown) {
    if (shown == showAccount_) return;
    showAccount_ = shown;
    emit showAccountChanged();
}

bool ContentView::showAllDevices() const { return deps_.settings.value(showAllKey); }

// Nothing is signalled here: the settings hold the value, and the watch set in the constructor
// emits the change whoever wrote it.
void ContentView::setShowAllDevices(bool on) {
    if (on != showAllDevices()) deps_.settings.set(showAllKey.name, on);
}

void ContentView::setTransparent(bool on) {
    if (on == transparent_) return;
    transparent_ = on;
    // The canvas is switched before the signal, so whatever QML re-evaluates then already finds it
    // in the new mode.
    canvas_->setOverlay(on);
    emit transparentChanged();
    deps_.services.overlayChanged(on);
}

// The frames come in the order of their ids, but the ids themselves are left out, as only the
// areas matter for clicks.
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

bool ContentView::onboardingVisible() const { return deps_.settings.value(onboardedKey) < OnboardingFlow::version; }

// Layout passes may report the same frame again and again; only a new id or a moved or resized
// frame signals.
void ContentView::setPanelFrame(const QString& id, const QRectF& frame) {
    const auto it = frames_.constFind(id);
    if (it != frames_.cend() && *it == frame) return;
    frames_.insert(id, frame);
    emit panelFramesChanged();
}

void ContentView::clearPanelFrame(const QString& id) {
    // Clearing an id that was never reported, or was already cleared, does nothing.
    if (frames_.remove(id) > 0) emit panelFramesChanged();
}

// Attaching is repeated on each call, while everything below the test runs once in the window's
// life.
void ContentView::appeared() {
    deps_.quit.attachWindow(&confirmation_, deps_.teardown);
    if (appeared_) return;
    appeared_ = true;
    deps_.services.startUsage();
    // A workout restored from its journal at launch waits like one that has just finished; what it sent to the
    // account when it finished is not sent again.
    if (deps_.sensors && deps_.sensors->hasPendingPush()) openPushWhenPending();
    // The crash check waits a second after the window appears and is left out of this launch if
    // the setup sheet is up at this moment. The update check below runs either way.
    if (!onboardingVisible()) {
        crashCheck_ = deps_.scheduler.after(1.0, [this] { deps_.services.checkCrashReportsAtLaunch(); });
    }
    deps_.services.checkUpdatesAtLaunch();
}

void ContentView::requestQuit() { deps_.quit.requestQuit(); }

void ContentView::sendFeedback() {
    // Without a sensor store the mail simply names no devices.
    deps_.services.composeFeedback(deps_.sensors ? deps_.sensors->connectedDeviceNames() : QStringList());
}

void ContentView::workoutFinished() {
    // Signed in, a finished FTP test's result goes to the account, once: when its workout becomes the pending
    // push.
    if (deps_.sensors && deps_.accountStore && deps_.accountStore->signedIn()) {
        // Holding the shared pointer keeps the recording alive while its estimate is read. A
        // workout without an estimate, or no pending workout at all, saves nothing and goes on to
        // the popover step.
        const std::shared_ptr<recording::WorkoutRecording> recording = deps_.sensors->pendingPush();
        const std::optional<recording::FtpEstimate> estimate = recording ? recording->ftp_estimate() : std::nullopt;
        if (estimate) deps_.accountStore->saveFtp(*estimate);
    }
    openPushWhenPending();
}

// Overlay mode ends at once, but the popover opens from a posted task. The pending workout is
// looked up when that task runs, so one pushed or discarded meanwhile opens nothing. The guarded
// pointer covers a window destroyed before then.
void ContentView::openPushWhenPending() {
    setTransparent(false);
    deps_.scheduler.post([self = QPointer<ContentView>(this)] {
        if (self && self->deps_.workout.pendingWorkoutId()) self->setShowPush(true);
    });
}
