/*
 * Passes the main window's calls on to usage counting, the crash reporter, the update checker, the
 * reports window and feedback. It keeps no state beyond those parts, and only asking() combines
 * several of them.
 */
#include "SupportServices/SupportServices.hpp"

#include "Usage/Usage.hpp"

SupportServices::SupportServices(Usage& usage, Parts parts, QObject* parent)
    : QObject(parent), usage_(usage), parts_(std::move(parts)) {}

SupportServices::~SupportServices() = default;

bool SupportServices::asking() const {
    // The open reports window does not count as a question. The crash reporter and the update
    // checker must be present, while feedback may be null here.
    return parts_.crashReporter->asking() || parts_.updates->shown() ||
           (parts_.feedback && !parts_.feedback->alert().isEmpty());
}

void SupportServices::startUsage() { usage_.start(); }

void SupportServices::overlayChanged(bool on) { usage_.overlay(on); }

void SupportServices::extraPanelOpen(ExtraPanelID panel, double seconds) {
    // The panel's identifier is translated to its usage label before counting.
    usage_.panelOpen(extraPanelUsage(panel), seconds);
}

void SupportServices::checkCrashReportsAtLaunch() { parts_.crashReporter->checkAtLaunch(); }

// Starts the quiet automatic check; checkUpdatesNow() starts the one that reports every outcome.
void SupportServices::checkUpdatesAtLaunch() { parts_.updates->checkAtLaunch(); }

void SupportServices::onboardingReport(const QString& furthest, bool finished) { usage_.onboarding(furthest, finished); }

void SupportServices::setUsageSharing(bool on) { usage_.setEnabled(on); }

void SupportServices::checkUpdatesNow() { parts_.updates->checkNow(); }

void SupportServices::showEquipmentReports() { parts_.equipmentReports->show(); }

void SupportServices::composeFeedback(const QStringList& devices) { parts_.feedback->compose(devices); }

bool SupportServices::usageSharing() const { return usage_.enabled(); }

void SupportServices::landscapeMinute(quint32 frames, quint32 over20ms, quint32 over33ms) {
    usage_.landscapeMinute(frames, over20ms, over33ms);
}

void SupportServices::workoutOutcome(usage::UsageOutcome outcome) { usage_.workoutOutcome(outcome); }
