/*
 * Fetches the release feed, compares its build number with the running one and queues alerts for
 * the view. Both checks go through check() and fetched() with a manual flag that decides whether
 * failures and "up to date" are told. A manual offer is shown at once, an automatic one goes
 * through offerWhenQuiet(). Alerts wait in alerts_, whose front is the one showing; answer()
 * removes it and acts on the choice.
 */
#include "SupportServices/UpdateChecker.hpp"

#include <QPointer>

#include "Support/AppLog.hpp"
#include "Support/OutsideText.hpp"
#include "Support/Settings.hpp"
#include "Support/SiteAddresses.hpp"
#include "updates/release_feed.hpp"

const QString UpdateChecker::skippedBuildKey = QStringLiteral("updateSkippedBuild");

namespace {
// The default 0 means no build is skipped: an automatic check needs an own build of at least 2 and
// a newer release, so 0 never matches.
const SettingKey<qint64> skippedBuild{UpdateChecker::skippedBuildKey, 0};
// How much of the feed's version an alert shows, so that its keys stay on the screen whatever the feed holds.
constexpr int shownVersionCharacters = 40;
}

UpdateChecker::UpdateChecker(Services services, Build build, QObject* parent)
    : QObject(parent), services_(std::move(services)), build_(std::move(build)) {}

// The path begins with a slash, so the site is expected without one at its end.
QUrl UpdateChecker::feedUrl() const { return QUrl(build_.site + QStringLiteral("/downloads/latest.json")); }

QString UpdateChecker::domain() const { return QUrl(build_.site).host(); }

void UpdateChecker::checkAtLaunch() {
    // Builds without a number (a developer's) never ask.
    if (build_.build < 2) return;
    check(false);
}

// The manual check has no lower limit: build 1 against a feed's build 12 gets the offer.
void UpdateChecker::checkNow() { check(true); }

Result<UpdateChecker::Release, QString> UpdateChecker::readRelease(const QByteArray& body) {
    // The view does not copy the body, which must stay alive while it is read.
    const auto read = updates::read_release(std::string_view(body.constData(), body.size()));
    if (!read.ok()) return Err{QStringLiteral("The release feed is not readable: ") + QString::fromStdString(read.error().description)};
    const QUrl url(QString::fromStdString(read->url), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return Err{QStringLiteral("The release feed's download address is not valid")};
    // Only an address nobody on the way can change is opened for a download.
    if (url.scheme() != QLatin1String("https")) return Err{QStringLiteral("The release feed's download address is not https")};
    return Release{QString::fromStdString(read->version), read->build, url};
}

void UpdateChecker::check(bool manual) {
    HttpRequest request("GET", feedUrl(),
                        {{"User-Agent", (QStringLiteral("PedalWick/") + build_.version + QStringLiteral(" (Linux)")).toUtf8()},
                         {"Cache-Control", "no-cache"}});
    request.timeoutMs = feedTimeoutMs;
    services_.http.send(std::move(request), this, [this, manual](HttpOutcome outcome) {
        if (!outcome.ok()) return fetched(manual, Err{outcome.error().description});
        // Only 200 counts as an answer; even another success code such as 204 is reported as a
        // failure.
        if (outcome->status != 200) {
            return fetched(manual, Err{QStringLiteral("The server's answer was not usable (HTTP %1)").arg(outcome->status)});
        }
        fetched(manual, readRelease(outcome->body));
    });
}

void UpdateChecker::fetched(bool manual, Result<Release, QString> outcome) {
    if (!outcome.ok()) {
        // Error text can carry words from the feed or the network, so it is cleaned before it
        // reaches the log.
        appWarn("update", QStringLiteral("Update check failed: ") + cleanOutsideText(outcome.error()));
        if (manual) {
            show({QStringLiteral("Couldn't check for updates"),
                  QStringLiteral("PedalWick couldn't reach ") + domain() +
                      QStringLiteral(". Check your connection and try again.")});
        }
        return;
    }
    const Release& release = outcome.value();
    const QString version = cleanOutsideText(release.version);
    // Build numbers decide, not version texts: own build 120 against a feed's 120 or 119 is up to
    // date, 121 is an offer.
    if (build_.build >= release.build) {
        if (manual) {
            show({QStringLiteral("PedalWick is up to date"),
                  QStringLiteral("You have the newest version, ") + build_.version + u'.'});
        }
        return;
    }
    // Only the exact build is passed over: with 121 skipped, 122 is offered again. A manual check
    // ignores the skip.
    if (!manual && services_.settings.value(skippedBuild) == release.build) return;
    appInfo("update", QStringLiteral("PedalWick %1 is available (this is %2)").arg(version, build_.version));
    if (manual) return show({}, release);
    if (waiting_) return;  // an earlier automatic offer already waits
    waiting_ = true;
    offerWhenQuiet(release);
}

void UpdateChecker::offerWhenQuiet(const Release& release) {
    // Without a quiet function the offer is shown at once; otherwise the test repeats every
    // quietTestSeconds until it passes.
    if (services_.quiet && !services_.quiet()) {
        quietTest_ = services_.scheduler.after(quietTestSeconds, [this, release] { offerWhenQuiet(release); });
        return;
    }
    // Cleared before showing, so a later automatic check can queue an offer again.
    waiting_ = false;
    show({}, release);
}

void UpdateChecker::show(SupportAlert alert, std::optional<Release> release) {
    // With a release, the passed alert is replaced by the offer's text, which is why callers hand
    // in an empty one.
    if (release) {
        alert = {QStringLiteral("PedalWick ") + shortOutsideText(release->version, shownVersionCharacters) +
                     QStringLiteral(" is available"),
                 QStringLiteral("You have ") + build_.version +
                     QStringLiteral(". Download the new version and install it in place of this one. Your plans and "
                                    "settings stay as they are."),
                 true};
    }
    alerts_.push_back({std::move(alert), std::move(release)});
    // Only the first alert changes what is showing. A second one makes the size 2 and stays silent
    // until answer() brings it to the front.
    if (alerts_.size() == 1) emit alertChanged();
}

void UpdateChecker::answer(int choice, bool dontRemind) {
    if (alerts_.empty()) return;
    // Moved out before the pop, so the release stays usable after its entry has left the queue and
    // the view has been told.
    const Pending answered = std::move(alerts_.front());
    alerts_.pop_front();
    emit alertChanged();
    if (!answered.release) return;
    const Release& release = *answered.release;
    const QString version = cleanOutsideText(release.version);
    // The tick is stored whichever key was pressed, Download included.
    if (dontRemind) services_.settings.set(skippedBuildKey, release.build);
    switch (choice) {
    case Download:
        appInfo("update", QStringLiteral("Downloading PedalWick ") + version);
        services_.openUrl(release.url, [](bool) {});
        break;
    case WhatsNew:
        // Without a valid notes address nothing opens, though the offer has already been taken
        // down.
        if (const QUrl changes = releaseNotesUrl(build_.site, release.version); changes.isValid()) {
            // The opener may answer after this object is gone, so the QPointer is tested before
            // the failure alert is queued.
            services_.openUrl(changes, [self = QPointer<UpdateChecker>(this), changes](bool opened) {
                if (!opened && self) self->show({couldNotOpen(changes), {}, false});
            });
        }
        break;
    // Later and any unknown value end here, with only a log line.
    default:
        appInfo("update", QStringLiteral("PedalWick %1 not downloaded for now").arg(version));
        break;
    }
}
