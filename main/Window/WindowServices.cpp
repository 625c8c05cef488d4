/*
 * Hands the window's events on to `usage_`, the usage counter, and reads the sharing switch back
 * from it; nothing is kept or decided here, and only an extra panel's id is translated first, by
 * extraPanelUsage.
 */
#include "Window/WindowServices.hpp"

#include "Usage/Usage.hpp"

void UsageWindowServices::startUsage() { usage_.start(); }

void UsageWindowServices::overlayChanged(bool on) { usage_.overlay(on); }

void UsageWindowServices::setUsageSharing(bool on) { usage_.setEnabled(on); }

void UsageWindowServices::extraPanelOpen(ExtraPanelID panel, double seconds) {
    usage_.panelOpen(extraPanelUsage(panel), seconds);
}

bool UsageWindowServices::usageSharing() const { return usage_.enabled(); }

void UsageWindowServices::landscapeMinute(quint32 frames, quint32 over20ms, quint32 over33ms) {
    usage_.landscapeMinute(frames, over20ms, over33ms);
}

void UsageWindowServices::workoutOutcome(usage::UsageOutcome outcome) { usage_.workoutOutcome(outcome); }
