/*
 * Connects the support services to the rest of the application: it installs the crash report
 * writer and builds the crash reporter, update checker, equipment reports and feedback from shared
 * pieces such as the version, site address and account. The parts are gathered in one struct and
 * then moved into the returned object. Version and log folder are read while building, whereas the
 * session log is reached through callbacks when a service asks for it.
 */
#include "App/SupportWiring.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QStandardPaths>

#include "Account/AccountStore.hpp"
#include "Support/AppPaths.hpp"
#include "SessionLog/SessionLog.hpp"
#include "Support/AppLog.hpp"
#include "Support/Clock.hpp"
#include "Support/DesktopOpener.hpp"
#include "Support/PlatformText.hpp"
#include "Support/Scheduler.hpp"
#include "Support/Settings.hpp"
#include "SupportServices/CrashReportWriter.hpp"
#include "SupportServices/SupportAccount.hpp"
#include "SupportServices/SupportServices.hpp"
#include "Support/SiteAddresses.hpp"
#include "Window/HelpMenu.hpp"
#include "updates/release_feed.hpp"

QString buildNumber() { return QStringLiteral(PEDALWICK_BUILD_NUMBER); }

void startCrashReports() {
    const QString folder = AppPaths::logs();
    CrashReportWriter::removeEmptyReports(folder);
    const QDateTime now = QDateTime::currentDateTime();
    // The header is put together now, in normal running, because a handler for a fatal signal
    // cannot safely allocate memory or format text.
    const QByteArray header = CrashReportWriter::header(QCoreApplication::applicationVersion(), platformText(), now,
                                                        QCoreApplication::applicationPid());
    if (const std::optional<QString> failure = CrashReportWriter::install(folder, now, header)) {
        appWarn("crash", QStringLiteral("Crash reports cannot be written: ") + *failure);
    }
}

std::unique_ptr<SupportServices> makeSupportServices(Usage& usage, AccountStore& account, SessionLog& log,
                                                     std::function<bool()> quiet) {
    const QString version = QCoreApplication::applicationVersion();
    const QString site = SiteAddresses::site();
    const OpenUrl openUrl = [](const QUrl& url, Opened done) { openWithDesktop(url, std::move(done)); };
    const SupportAccount support = supportAccount(account);

    SupportServices::Parts parts;
    // The callback holds `log` by reference, as the one for feedback does, so the log must outlive
    // the returned services.
    parts.crashReporter = std::make_unique<CrashReporter>(
        Settings::standard(), systemClock(),
        CrashReporter::Sources{AppPaths::logs(), [&log] { return log.previousSession(); }, version, buildNumber(),
                               platformText(), QUrl(site).host()},
        support.sendCrashReport);
    // The crash reporter and feedback take the build number as text; the update checker gets it
    // parsed.
    parts.updates = std::make_unique<UpdateChecker>(
        UpdateChecker::Services{Settings::standard(), mainScheduler(), HttpClient(), std::move(quiet), openUrl},
        UpdateChecker::Build{site, version, updates::build_number(buildNumber().toStdString())});
    parts.equipmentReports = std::make_unique<EquipmentReports>(support.signedIn, support.equipmentReports);
    // findExecutable gives an empty path when xdg-email is not found, and the search is done once,
    // here.
    parts.feedback = std::make_unique<Feedback>(
        Feedback::Services{systemClock(), mainScheduler(), [&log](const QString& to) { return log.exportTo(to); },
                           QStandardPaths::findExecutable(QStringLiteral("xdg-email")), AppPaths::feedback(),
                           &AppPaths::saveFolder, QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                           openUrl},
        Feedback::About{SiteAddresses::supportAddress(), version, buildNumber(), platformText()});
    return std::make_unique<SupportServices>(usage, std::move(parts));
}
