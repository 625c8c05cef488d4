/*
 * Turns each Help menu entry into a call on the window services, a settings write or a URL handed
 * to the injected opener. The menu keeps no copy of the consent: the getter reads the settings,
 * the setter goes through the services, and the settings watch tells QML to read the value again.
 */
#include "Window/HelpMenu.hpp"

#include <QCoreApplication>

#include "Onboarding/OnboardingFlow.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/Settings.hpp"
#include "Support/SiteAddresses.hpp"
#include "Usage/Usage.hpp"
#include "SupportServices/WindowServices.hpp"

// `openUrl` must hold a callable, since whatsNew and emailSupport call it without checking for an
// empty function.
HelpMenu::HelpMenu(Settings& settings, WindowServices& services, OpenUrl openUrl, QObject* parent)
    : QObject(parent), settings_(settings), services_(services), openUrl_(std::move(openUrl)) {
    settings_.watch(Usage::enabledKey.name, this, [this] { emit shareUsageChanged(); });
}

bool HelpMenu::shareUsage() const { return settings_.value(Usage::enabledKey); }

// The toggle shows the stored consent; the usage service stores the new value, so the toggle follows it.
void HelpMenu::setShareUsage(bool on) { services_.setUsageSharing(on); }

void HelpMenu::reopenSetup() { settings_.set(OnboardingFlow::completedKey, 0); }

void HelpMenu::checkForUpdates() { services_.checkUpdatesNow(); }

void HelpMenu::whatsNew() {
    const QUrl url = releaseNotesUrl(SiteAddresses::site(), QCoreApplication::applicationVersion());
    // An invalid address is dropped silently, so the opener is not called.
    if (url.isValid()) openUrl_(url);
}

void HelpMenu::equipmentReports() { services_.showEquipmentReports(); }

void HelpMenu::sendFeedback() { services_.composeFeedback(sensors_ ? sensors_->connectedDeviceNames() : QStringList()); }

void HelpMenu::emailSupport() {
    const QUrl url(QStringLiteral("mailto:") + SiteAddresses::supportAddress());
    if (url.isValid()) openUrl_(url);
}
