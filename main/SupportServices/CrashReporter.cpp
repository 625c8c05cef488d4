/*
 * Finds the newest crash report since the last check and carries it through one question to the
 * user. checkAtLaunch puts the path in report_, whose presence is what `asking` shows, and answer
 * takes it out again and either drops it or builds the JSON body and gives it to the injected
 * send_ function. The time of the last check lives in Settings; the clock, folder, log lookup and
 * sending all come in through the constructor.
 */
#include "SupportServices/CrashReporter.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <utility>

#include "Support/AppLog.hpp"
#include "Support/Clock.hpp"
#include "Support/OutsideText.hpp"
#include "Support/Settings.hpp"
#include "text/utf8.hpp"

const QString CrashReporter::checkedAtKey = QStringLiteral("crashReportsCheckedAt");

CrashReporter::CrashReporter(Settings& settings, const Clock& clock, Sources sources, Send send, QObject* parent)
    : QObject(parent), settings_(settings), clock_(clock), sources_(std::move(sources)), send_(std::move(send)) {}

QString CrashReporter::reportName() const { return report_ ? QFileInfo(*report_).fileName() : QString(); }

QString CrashReporter::informativeText() const {
    return QStringLiteral("Send the crash report and that session's log to help fix it? They include your "
                          "system's name and version, the devices you connected and what the app was doing. See ") +
           sources_.siteDomain + QStringLiteral("/privacy.");
}

void CrashReporter::checkAtLaunch() {
    const std::optional<QString> stored = settings_.text(checkedAtKey);
    QDateTime previous;
    // A missing or unreadable time leaves `previous` invalid, which below counts as a first check.
    if (stored) previous = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    // The old time has been read by now, so it can be replaced. Doing this before the search means
    // a report that causes trouble later is not offered again at the next launch.
    settings_.set(checkedAtKey, clock_.wallNow().toUTC().toString(Qt::ISODateWithMs));
    // The first check after installation only records the time.
    if (!previous.isValid()) return;

    const std::optional<QString> report = newestReport(sources_.reportsFolder, previous);
    if (!report) return;
    // The file name comes from the disk, so it passes through cleanOutsideText before it reaches
    // the log.
    appWarn("crash", QStringLiteral("Found a crash report from the last session: ") +
                         cleanOutsideText(QFileInfo(*report).fileName()));
    report_ = report;
    emit askingChanged();
}

void CrashReporter::answer(bool send, const QString& note) {
    if (!report_) return;
    // report_ is emptied before the signal and before sending, so the question closes at once and
    // a second answer returns at the check above.
    const QString report = *std::exchange(report_, std::nullopt);
    emit askingChanged();
    if (!send) {
        appInfo("crash", QStringLiteral("Crash report not sent"));
        return;
    }
    const QByteArray body = payload(report, note);
    if (body.isEmpty()) {
        appError("crash", QStringLiteral("Reading the crash report failed: the report could not be written as JSON"));
        return;
    }
    // The callback captures nothing, so it can still run after this object is gone.
    send_(body, [](std::optional<QString> error) {
        if (error) {
            appError("crash", QStringLiteral("Sending the crash report failed: ") + *error);
        } else {
            appInfo("crash", QStringLiteral("Crash report sent"));
        }
    });
}

// One pass over the unsorted folder, keeping the latest file so far. With times 10, 30 and 20 and
// `since` at 10, the first is skipped because it is not later, 30 is kept, and 20 does not replace
// it. A missing folder gives no entries and so no report.
std::optional<QString> CrashReporter::newestReport(const QString& folder, const QDateTime& since) {
    std::optional<QString> best;
    QDateTime bestTime;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        const QString suffix = entry.suffix();
        if (!entry.fileName().toLower().startsWith(QLatin1String("pedalwick"))) continue;
        // suffix is the part after the last dot and is compared with its case, so
        // "Pedalwick.crash" passes but "pedalwick.CRASH" and "pedalwick.crash.txt" do not.
        if (suffix != QLatin1String("ips") && suffix != QLatin1String("crash")) continue;
        if (entry.size() == 0) continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || modified <= since) continue;
        if (!best || modified > bestTime) {
            best = entry.absoluteFilePath();
            bestTime = modified;
        }
    }
    return best;
}

std::optional<QString> CrashReporter::tail(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const qint64 size = file.size();
    // Seeks only when the file is longer than the limit: 1,000,000 bytes with a limit of 900,000
    // starts at 100,000, and a shorter file is read whole.
    if (size > bytes && !file.seek(size - bytes)) return std::nullopt;
    const QByteArray kept = file.read(bytes);
    // An empty result alone is no failure, since the file may be empty; only the file's error
    // state tells the two apart.
    if (kept.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
    // The cut can fall inside a multi-byte character, so the first bytes may be ill-formed; lossy
    // decoding keeps the rest of the text.
    return QString::fromStdString(text::decode_utf8_lossy(std::string_view(kept.constData(), kept.size())));
}

// Counts grapheme clusters, so an emoji or accented letter made of several code units is not
// split. For "abc" and 2 the finder stops at position 2 and gives "ab"; for 5 it runs out after 3
// and the whole text is returned.
QString CrashReporter::leading(const QString& text, int count) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && graphemes.toNextBoundary() >= 0) ++seen;
    return seen < count ? text : text.left(graphemes.position());
}

// A report that cannot be read, perhaps removed since the question appeared, is sent as empty
// text, so the note and version still arrive.
QByteArray CrashReporter::payload(const QString& reportPath, const QString& note) const {
    QJsonObject body{
        {QStringLiteral("app_version"), sources_.version.isEmpty() ? QStringLiteral("?") : sources_.version},
        {QStringLiteral("build"), sources_.build.isEmpty() ? QStringLiteral("?") : sources_.build},
        {QStringLiteral("macos"), sources_.platform},
        {QStringLiteral("report_name"), QFileInfo(reportPath).fileName()},
        {QStringLiteral("report"), tail(reportPath, reportTailBytes).value_or(QString())},
        {QStringLiteral("note"), leading(note, noteCharacters)},
    };
    // previousLog may be unset or may find no log; "log" is then left out. A log that is found but
    // cannot be read gives an empty "log" instead.
    if (sources_.previousLog) {
        if (const std::optional<QString> log = sources_.previousLog()) {
            body.insert(QStringLiteral("log"), tail(*log, logTailBytes).value_or(QString()));
        }
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}
