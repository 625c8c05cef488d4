#pragma once
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "Onboarding/OnboardingFlow.hpp"
#include "Support/Scheduler.hpp"
#include "Window/LogExport.hpp"
#include "Window/QuitConfirmation.hpp"
#include "Support/QuitSeams.hpp"
#include "Window/ToolbarStatus.hpp"

class Clock;
class ExtraPanels;
class ExtrasStore;
class AccountPopover;
class AccountStatus;
class AccountStore;
class FtpResultSheet;
class FtpSheetFeed;
class LayoutStore;
class PanelCanvas;
class PanelFeed;
class PanelsModel;
class PushPopover;
class QuitCoordinator;
class SensorStore;
class SensorWorkoutControls;
class SessionLog;
class TerritoryAccount;
class Settings;
class ToolbarPlace;
class WindowReactions;
class ToolbarPopovers;
class WindowServices;

// The main window's root: it owns what the window shows for its whole life and holds the window's state —
// overlay mode, the on-screen frames that take clicks in overlay mode, the devices, push and account popovers,
// the onboarding sheet — with the reactions to the stores and the first-appearance work. The QML root view
// only lays out and binds.
class ContentView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent NOTIFY transparentChanged)
    Q_PROPERTY(QVariantList panelFrames READ panelFrames NOTIFY panelFramesChanged)
    Q_PROPERTY(bool showPush READ showPush WRITE setShowPush NOTIFY showPushChanged)
    Q_PROPERTY(bool onboardingVisible READ onboardingVisible NOTIFY onboardingVisibleChanged)
    // The setup sheet's steps and keys.
    Q_PROPERTY(OnboardingFlow* onboarding READ onboarding CONSTANT)
    Q_PROPERTY(QuitConfirmation* quitConfirmation READ quitConfirmation CONSTANT)
    Q_PROPERTY(LogExport* logExport READ logExport CONSTANT)
    Q_PROPERTY(QObject* layout READ layoutObject CONSTANT)
    // The built-in panels' contents, the canvas's logic, the toolbar's place, the shown extra panels.
    Q_PROPERTY(QObject* panels READ panelsObject CONSTANT)
    Q_PROPERTY(QObject* canvas READ canvasObject CONSTANT)
    Q_PROPERTY(QObject* toolbarPlace READ toolbarPlaceObject CONSTANT)
    Q_PROPERTY(QObject* extras READ extrasObject CONSTANT)
    // The extra panels' stores and the state of each shown extra panel.
    Q_PROPERTY(QObject* extraPanels READ extraPanelsObject CONSTANT)
    Q_PROPERTY(QObject* sensors READ sensorsObject CONSTANT)
    // The toolbar's workout, stop, removed and extras popovers and the FTP result sheet; none without sensors.
    Q_PROPERTY(QObject* popovers READ popoversObject CONSTANT)
    Q_PROPERTY(QObject* ftpSheet READ ftpSheetObject CONSTANT)
    // The devices popover is open; the device list shows every named Bluetooth device ("showAllDevices").
    Q_PROPERTY(bool showDevices READ showDevices WRITE setShowDevices NOTIFY showDevicesChanged)
    Q_PROPERTY(bool showAllDevices READ showAllDevices WRITE setShowAllDevices NOTIFY showAllDevicesChanged)
    // The account popover is open (the Account key sets it).
    Q_PROPERTY(bool showAccount READ showAccount WRITE setShowAccount NOTIFY showAccountChanged)
    // What the toolbar's keys show of the sensor store and the account.
    Q_PROPERTY(ToolbarStatus* toolbarStatus READ toolbarStatus CONSTANT)
    // The account popover's content; none without an account store.
    Q_PROPERTY(QObject* accountPopover READ accountPopoverObject CONSTANT)
    // The push popover's content; none without sensors.
    Q_PROPERTY(QObject* pushPopover READ pushPopoverObject CONSTANT)
    // The account store itself (the setup sheet's account step); none in tests of the window alone.
    Q_PROPERTY(QObject* accountStore READ accountStoreObject CONSTANT)
public:
    struct Dependencies {
        Scheduler& scheduler;
        const Clock& clock;
        Settings& settings;
        SessionLog& log;
        QuitCoordinator& quit;
        WindowServices& services;
        // The sensor store's side of the quit path.
        WorkoutQuitState& workout;
        QuitTeardown* teardown = nullptr;
        // The account's state and e-mail; none until there is an account store.
        const AccountStatus* account = nullptr;
        // The readings the panels show; none in tests of the window alone.
        SensorStore* sensors = nullptr;
        // The account's operations for its popover; none in tests of the window alone.
        AccountStore* accountStore = nullptr;
        // Opens an address in the browser (the push popover's "View on Strava", the setup's terms and privacy
        // links); none in tests that need none.
        std::function<bool(const QUrl&)> openUrl = {};
    };

    explicit ContentView(Dependencies dependencies, QObject* parent = nullptr);
    ~ContentView() override;

    bool transparent() const { return transparent_; }
    void setTransparent(bool on);
    QVariantList panelFrames() const;
    bool showPush() const { return showPush_; }
    void setShowPush(bool shown);
    bool onboardingVisible() const;
    OnboardingFlow* onboarding() { return onboarding_.get(); }
    QuitConfirmation* quitConfirmation() { return &confirmation_; }
    LogExport* logExport() { return &logExport_; }
    // The stores the window owns for its whole life and hands to the panels.
    LayoutStore& layout() { return *layout_; }
    QObject* layoutObject();
    QObject* panelsObject();
    QObject* canvasObject();
    QObject* toolbarPlaceObject();
    QObject* extrasObject();
    QObject* extraPanelsObject();
    ExtraPanels& extraPanels() { return *extraPanels_; }
    QObject* sensorsObject();
    QObject* popoversObject();
    QObject* ftpSheetObject();
    bool showDevices() const { return showDevices_; }
    void setShowDevices(bool shown);
    bool showAllDevices() const;
    void setShowAllDevices(bool on);
    bool showAccount() const { return showAccount_; }
    void setShowAccount(bool shown);
    ToolbarStatus* toolbarStatus() { return toolbarStatus_.get(); }
    QObject* accountPopoverObject() const;
    QObject* pushPopoverObject() const;
    PushPopover* pushPopover() const { return push_.get(); }
    QObject* accountStoreObject() const;

    // A movable panel, the overlay exit key or an open dialog reports where it lies in window coordinates (top
    // left origin); in overlay mode clicks reach the window only inside these frames.
    Q_INVOKABLE void setPanelFrame(const QString& id, const QRectF& frame);
    Q_INVOKABLE void clearPanelFrame(const QString& id);

    // The window was shown; the first call hands the quit hook and the stores to the quit road and starts the
    // launch work, later calls only hand over the quit hook again.
    Q_INVOKABLE void appeared();
    // The quit request of the window's close button, Ctrl+Q and the toolbar's Quit key.
    Q_INVOKABLE void requestQuit();
    // The toolbar's Log key: the window opens the save dialog.
    Q_INVOKABLE void exportLog() { emit exportLogRequested(); }
    // The toolbar's Feedback key: a feedback mail naming the connected devices.
    Q_INVOKABLE void sendFeedback();
    // A finished workout became the pending push: a test's FTP goes to the account when signed in, then overlay
    // mode ends and the push popover opens.
    void workoutFinished();

signals:
    void transparentChanged();
    void panelFramesChanged();
    void showPushChanged();
    void onboardingVisibleChanged();
    void showDevicesChanged();
    void showAllDevicesChanged();
    void showAccountChanged();
    void exportLogRequested();

private:
    // Overlay mode ends and, after the update, the push popover opens while a workout waits.
    void openPushWhenPending();

    Dependencies deps_;
    std::unique_ptr<LayoutStore> layout_;
    std::unique_ptr<PanelsModel> panels_;
    std::unique_ptr<PanelCanvas> canvas_;
    std::unique_ptr<ToolbarPlace> toolbarPlace_;
    std::unique_ptr<ExtrasStore> extras_;
    // The territory game's board at the account; none without an account store.
    std::unique_ptr<TerritoryAccount> territoryAccount_;
    std::unique_ptr<ExtraPanels> extraPanels_;
    std::unique_ptr<PanelFeed> feed_;
    std::unique_ptr<WindowReactions> reactions_;
    std::unique_ptr<SensorWorkoutControls> workoutControls_;
    std::unique_ptr<ToolbarPopovers> popovers_;
    std::unique_ptr<FtpResultSheet> ftpSheet_;
    std::unique_ptr<FtpSheetFeed> ftpFeed_;
    std::unique_ptr<ToolbarStatus> toolbarStatus_;
    std::unique_ptr<AccountPopover> accountPopover_;
    std::unique_ptr<PushPopover> push_;
    std::unique_ptr<OnboardingFlow> onboarding_;
    bool onboardingShown_ = false;
    QuitConfirmation confirmation_;
    LogExport logExport_;
    QMap<QString, QRectF> frames_;
    bool transparent_ = false;
    bool showPush_ = false;
    bool showDevices_ = false;
    bool showAccount_ = false;
    bool appeared_ = false;
    ScheduledTask crashCheck_;
};
