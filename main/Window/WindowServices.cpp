#include "Window/WindowServices.hpp"

#include "Usage/Usage.hpp"

void UsageWindowServices::startUsage() { usage_.start(); }

void UsageWindowServices::overlayChanged(bool on) { usage_.overlay(on); }

void UsageWindowServices::setUsageSharing(bool on) { usage_.setEnabled(on); }

void UsageWindowServices::extraPanelOpen(ExtraPanelID panel, double seconds) {
    usage_.panelOpen(extraPanelUsage(panel), seconds);
}
