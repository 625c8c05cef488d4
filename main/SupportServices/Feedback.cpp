/*
 * Builds a feedback email with a copy of the session's log and hands it to the desktop. compose()
 * writes the log copy into the private folder, then starts the mail helper with the copy attached,
 * or goes straight to fallBack() when no helper can be used. The helper's failed start, its exit
 * and a timer all lead to helperEnded(), where the first to arrive settles the attempt while
 * patience_ is active. A failed helper also ends in fallBack(), which puts the log where the user
 * can find it and opens a mailto: address.
 */
#include "SupportServices/Feedback.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrlQuery>

#include "Support/AppLog.hpp"
#include "Support/Clock.hpp"

const QString Feedback::subject = QStringLiteral("PedalWick feedback");

Feedback::Feedback(Services services, About about, QObject* parent)
    : QObject(parent), services_(std::move(services)), about_(std::move(about)) {}

// Destroying a QProcess kills its process, so a running helper is disconnected and its ownership
// given up instead of being left to the unique_ptr.
Feedback::~Feedback() {
    // A helper that still runs may be the mail application itself: it is left running, not killed.
    if (helper_ && helper_->state() != QProcess::NotRunning) {
        helper_->disconnect();
        helper_.release()->setParent(nullptr);
    }
}

QString Feedback::body(const About& about, const QStringList& devices) {
    // An empty version or build shows as "?", so the footer keeps its form: "PedalWick ? (?)".
    auto orUnknown = [](const QString& text) { return text.isEmpty() ? QStringLiteral("?") : text; };
    return QStringLiteral("What happened, or what would you like to see?\n\n\n\n\u2014\u2014\nPedalWick ") +
           orUnknown(about.version) + QStringLiteral(" (") + orUnknown(about.build) + QStringLiteral(") \u00b7 ") +
           about.platform + QStringLiteral("\nConnected: ") +
           (devices.isEmpty() ? QStringLiteral("nothing") : devices.join(QStringLiteral(", ")));
}

QUrl Feedback::mailtoUrl(const QString& address, const QString& subject, const QString& body) {
    // QUrlQuery leaves "+" as it is, which some mail applications read as a blank; encoded, it stays a "+".
    auto encoded = [](const QString& value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("subject"), encoded(subject)}, {QStringLiteral("body"), encoded(body)}});
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

QString Feedback::logFileName(const QDateTime& localTime) {
    // No colons in the time keeps the name usable on file systems that forbid them. The name is
    // exact to the second, so two messages within one second share it.
    return QStringLiteral("PedalWick log ") + localTime.toString(QStringLiteral("yyyy-MM-dd'T'HHmmss")) +
           QStringLiteral(".log");
}

std::optional<QString> Feedback::preparePrivateFolder() const {
    const QString& folder = services_.privateFolder;
    if (!QDir().mkpath(folder)) return QStringLiteral("The folder %1 cannot be made").arg(folder);
    // Permissions are set at each use, so a folder that already existed with wider access is
    // narrowed before the log goes in.
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        return QStringLiteral("The folder %1 cannot be made private").arg(folder);
    }
    return std::nullopt;
}

void Feedback::compose(const QStringList& devices) {
    const QString text = body(about_, devices);
    const QString logPath =
        QDir(services_.privateFolder).filePath(logFileName(services_.clock.wallNow().toLocalTime()));
    std::optional<QString> failure = preparePrivateFolder();
    if (!failure) {
        // A copy left under the same name is removed first, so that after a failed export it is
        // not taken for the new log.
        QFile::remove(logPath);
        failure = services_.exportLog(logPath);
    }
    // A failed log copy does not stop the message; it goes out without the log.
    if (failure) appError("feedback", QStringLiteral("Copying the log failed: ") + *failure);
    // Attaching depends on the file being there, not on the export's answer.
    const bool logPresent = QFileInfo::exists(logPath);

    // A helper still running from an earlier message also leads to the fallback: replacing helper_
    // below would destroy that QProcess and kill its process.
    if (services_.mailHelper.isEmpty() || (helper_ && helper_->state() != QProcess::NotRunning)) {
        return fallBack(logPath, logPresent, text);
    }
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--body"), text};
    // The arguments go to the program as a list, so spaces and quotes in the path or the text need
    // no escaping.
    if (logPresent) arguments << QStringLiteral("--attach") << logPath;
    arguments << about_.address;

    helper_ = std::make_unique<QProcess>();
    helper_->setProgram(services_.mailHelper);
    helper_->setArguments(arguments);
    // The null device for all three streams leaves the helper no pipes tied to this application,
    // which matters when it outlives it.
    helper_->setStandardInputFile(QProcess::nullDevice());
    helper_->setStandardOutputFile(QProcess::nullDevice());
    helper_->setStandardErrorFile(QProcess::nullDevice());
    connect(helper_.get(), &QProcess::errorOccurred, this, [this, logPath, logPresent, text](QProcess::ProcessError error) {
        // Only a failed start is handled here, because no finished signal follows it; a crash is
        // reported by finished with CrashExit.
        if (error == QProcess::FailedToStart) helperEnded(false, logPath, logPresent, text);
    });
    connect(helper_.get(), &QProcess::finished, this, [this, logPath, logPresent, text](int code, QProcess::ExitStatus status) {
        helperEnded(status == QProcess::NormalExit && code == 0, logPath, logPresent, text);
    });
    // The timer is armed before start(), because helperEnded() ignores calls while patience_ is
    // inactive and a failed start may be reported at once.
    patience_ = services_.scheduler.after(helperPatienceSeconds, [this, logPath, logPresent, text] {
        helperEnded(true, logPath, logPresent, text);
    });
    helper_->start();
}

void Feedback::helperEnded(bool opened, const QString& logPath, bool logPresent, const QString& text) {
    // A helper that exits after the timer has settled the attempt lands here, so its late exit
    // code causes no second email.
    if (!patience_.active()) return;  // already settled
    patience_.cancel();
    if (!opened) return fallBack(logPath, logPresent, text);
    appInfo("feedback", QStringLiteral("Opened a feedback email") +
                            (logPresent ? QStringLiteral(" with the log attached") : QString()));
}

void Feedback::dismissAlert() {
    if (alert_.isEmpty()) return;
    alert_.clear();
    emit alertChanged();
}

// The text is taken by value because the attach hint is added to it here.
void Feedback::fallBack(const QString& logPath, bool logPresent, QString text) {
    const QString folder = services_.saveFolder();
    // Compared as QDir, so that a trailing slash does not make the Desktop look like another
    // folder.
    const bool desktop = QDir(folder) == QDir(services_.desktopFolder);
    const QString place = desktop ? QStringLiteral("your Desktop") : QDir::toNativeSeparators(folder);
    bool placed = false;
    if (logPresent) {
        const QString name = QFileInfo(logPath).fileName();
        const QString copy = QDir(folder).filePath(name);
        // QFile::copy does not overwrite, so a file of the same name must go first.
        QFile::remove(copy);
        QFile source(logPath);
        if (source.copy(copy)) {
            placed = true;
            // The folder is opened beside the email so that the user can drag the log in; whether
            // it opens is not followed up.
            services_.openUrl(QUrl::fromLocalFile(folder), [](bool) {});
            // The hint is added only after a successful copy, so the message never names a file
            // that was not placed.
            text += QStringLiteral("\n\nPlease attach \"") + name + QStringLiteral("\" from ") + place + u'.';
        } else {
            appError("feedback", QStringLiteral("Saving the log to %1 failed: %2")
                                     .arg(desktop ? QStringLiteral("the Desktop") : place, source.errorString()));
        }
    }
    const QUrl mailto = mailtoUrl(about_.address, subject, text);
    if (mailto.isValid()) {
        // The answer may come after this object is gone, hence the QPointer.
        services_.openUrl(mailto, [self = QPointer<Feedback>(this), mailto](bool opened) {
            if (opened || !self) return;
            appWarn("feedback", QStringLiteral("No mail application opened the feedback email"));
            self->alert_ = couldNotOpen(mailto);
            emit self->alertChanged();
        });
    }
    // Where the log is is said only when it is there.
    appInfo("feedback", QStringLiteral("Opened a feedback email without an attachment") +
                            (placed ? (desktop ? QStringLiteral("; the log is on the Desktop")
                                               : QStringLiteral("; the log is in ") + place)
                                    : QString()));
}
