#include "Window/WindowServices.hpp"

#include "Usage/Usage.hpp"

void UsageWindowServices::startUsage() { usage_.start(); }

void UsageWindowServices::overlayChanged(bool on) { usage_.overlay(on); }

void UsageWindowServices::setUsageSharing(bool on) { usage_.setEnabled(on); }

void UsageWindowServices::extraPanelOpen(ExtraPanelID panel, double seconds) {
    const usage::UsagePanel counted = [panel] {
        switch (panel) {
        case ExtraPanelID::whiteboard: return usage::UsagePanel::Whiteboard;
        case ExtraPanelID::countdown: return usage::UsagePanel::Countdown;
        case ExtraPanelID::webPage: return usage::UsagePanel::WebPage;
        case ExtraPanelID::stopwatch: return usage::UsagePanel::Stopwatch;
        case ExtraPanelID::landscape: return usage::UsagePanel::Landscape;
        case ExtraPanelID::territory: return usage::UsagePanel::Territory;
        }
        return usage::UsagePanel::Other;
    }();
    usage_.panelOpen(counted, seconds);
}
