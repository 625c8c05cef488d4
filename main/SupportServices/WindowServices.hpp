#pragma once
#include <QStringList>

#include "Extras/ExtraPanelID.hpp"
#include "LandscapePanel/LandscapeUsage.hpp"
#include "usage/labels.hpp"

// The application services the main window starts and informs: usage counting, the crash-report and update
// checks at launch. The running application connects the real services (SupportServices); tests record
// the calls.
class WindowServices : public LandscapeUsage {
public:
    virtual void startUsage() = 0;
    virtual void overlayChanged(bool on) = 0;
    // An extra panel was open for `seconds` (counted every minute).
    virtual void extraPanelOpen(ExtraPanelID panel, double seconds) = 0;
    virtual void checkCrashReportsAtLaunch() = 0;
    virtual void checkUpdatesAtLaunch() = 0;
    // The setup sheet went away showing `furthest` (a step's name in lower case), completed or not.
    virtual void onboardingReport(const QString& furthest, bool finished) = 0;
    // The Help menu's entries that belong to other services.
    virtual void setUsageSharing(bool on) = 0;
    virtual void checkUpdatesNow() = 0;
    virtual void showEquipmentReports() = 0;
    // A feedback mail naming the connected devices (the toolbar's Feedback key, the Help menu).
    virtual void composeFeedback(const QStringList& devices) = 0;
    // The landscape scene's frame statistics, counted while usage sharing is on.
    bool usageSharing() const override { return false; }
    void landscapeMinute(quint32, quint32, quint32) override {}
    // How the finished workout left the application (the push popover's keys).
    virtual void workoutOutcome(usage::UsageOutcome outcome) = 0;
};
