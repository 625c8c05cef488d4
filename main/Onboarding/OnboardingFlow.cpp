/*
 * Moves a setup sheet through its steps and records its completion. The forward key is dispatched
 * by step to acknowledge, complete or advance, and the changed signal tells the view to read the
 * title, glyph and tint again. The distance unit and the usage consent are not kept here but read
 * from the settings each time. Only complete writes the stored version.
 */
#include "Onboarding/OnboardingFlow.hpp"

#include "Support/AppLog.hpp"
#include "Support/Settings.hpp"
#include "Usage/Usage.hpp"
#include "Support/DistanceUnit.hpp"

namespace {
// Made when used: the key's name is a static of another file.
SettingKey<bool> distanceKey() { return distanceUnitKmKey; }
}  // namespace

OnboardingFlow::OnboardingFlow(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {
    // The setters for these two values emit nothing themselves; this watch is what raises
    // settingsChanged.
    for (const QString& key : {distanceUnitKmKey.name, Usage::enabledKey.name}) {
        hooks_.settings.watch(key, this, [this] { emit settingsChanged(); });
    }
}

QStringList OnboardingFlow::stepLabels() {
    // The account step is named after what it leads to.
    return {QStringLiteral("WELCOME"), QStringLiteral("SAFETY"), QStringLiteral("DEVICES"), QStringLiteral("STRAVA"),
            QStringLiteral("UNITS")};
}

void OnboardingFlow::setSafetyAccepted(bool accepted) {
    if (safetyAccepted_ == accepted) return;
    safetyAccepted_ = accepted;
    emit changed();
}

// A hook that was not supplied counts as not connected, so its step offers "Skip for now".
bool OnboardingFlow::stepDone() const {
    switch (step_) {
    case Devices: return hooks_.devicesConnected && hooks_.devicesConnected();
    case Account: return hooks_.stravaConnected && hooks_.stravaConnected();
    default: return true;
    }
}

QString OnboardingFlow::forwardTitle() const {
    switch (step_) {
    case Welcome: return QStringLiteral("Get started");
    case Safety: return QStringLiteral("I understand");
    case Units: return QStringLiteral("Start training");
    default: return stepDone() ? QStringLiteral("Next") : QStringLiteral("Skip for now");
    }
}

QString OnboardingFlow::forwardGlyph() const {
    switch (step_) {
    case Safety: return QStringLiteral("✓");
    case Units: return QStringLiteral("▶");
    default: return QStringLiteral("▷");
    }
}

bool OnboardingFlow::forwardTinted() const { return step_ == Safety ? safetyAccepted_ : stepDone(); }

bool OnboardingFlow::distanceKm() const { return hooks_.settings.value(distanceKey()); }

void OnboardingFlow::setDistanceKm(bool km) { hooks_.settings.set(distanceKey(), km); }

bool OnboardingFlow::shareUsage() const { return hooks_.settings.value(Usage::enabledKey); }

void OnboardingFlow::setShareUsage(bool on) { hooks_.setUsageSharing(on); }

void OnboardingFlow::present() {
    step_ = Welcome;
    safetyAccepted_ = false;
    finished_ = false;
    emit changed();
}

// Uses the state as the sheet left it, so it has to run before the next present clears it. Leaving
// on the account step reports "strava", since the name comes from the label and not from the
// enumerator.
void OnboardingFlow::disappeared() {
    hooks_.report(stepLabels().value(step_).toLower(), finished_);
}

// The acknowledgement is kept when stepping back, so it need not be ticked again.
void OnboardingFlow::back() {
    if (step_ == Welcome) return;
    --step_;
    emit changed();
}

void OnboardingFlow::forward() {
    switch (step_) {
    case Safety: return acknowledge();
    case Units: return complete();
    default: return advance();
    }
}

// Together with the check in back, this keeps step_ within the labels' indexes, 0 to 4.
void OnboardingFlow::advance() {
    if (step_ == Units) return;
    if (step_ == Safety && !safetyAccepted_) return;
    ++step_;
    emit changed();
}

// The tick is tested before logging, so a press on the dimmed key leaves no acceptance in the log.
void OnboardingFlow::acknowledge() {
    if (!safetyAccepted_) return;
    appInfo("app", QStringLiteral("Safety notice accepted (v%1)").arg(version));
    advance();
}

// The step stays on Units, so the later report reads "units" and true.
void OnboardingFlow::complete() {
    finished_ = true;
    hooks_.settings.set(completedKey, version);
}

QString OnboardingFlow::stravaDetail() const {
    const QString name = hooks_.athleteName ? hooks_.athleteName() : QString();
    return name.isEmpty() ? QStringLiteral("connected") : name;
}

void OnboardingFlow::openTerms() { hooks_.openUrl(QUrl(hooks_.site + QStringLiteral("/terms/"))); }

void OnboardingFlow::openPrivacy() { hooks_.openUrl(QUrl(hooks_.site + QStringLiteral("/privacy/"))); }
