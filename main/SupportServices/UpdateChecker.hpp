#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>
#include <optional>

#include "Support/DesktopOpener.hpp"
#include "Support/Http.hpp"
#include "util/result.hpp"
#include "Support/Scheduler.hpp"
#include "SupportServices/SupportAlert.hpp"

class Settings;

// Tells the user when a newer build is published on the release feed. The automatic check at launch never
// interrupts: it says nothing when there is nothing to offer, passes over the build the user asked not to be
// reminded about, and waits for a quiet moment (tested every 30 s) before it offers. The manual check answers
// every outcome with an alert and offers at once. Nothing is installed: "Download" opens the release's https
// address in the browser. The feed's "minimumMacOS" names a macOS version and does not apply here: a Linux
// build is offered whatever it says. The offer shows the feed's version cut to 40 characters ("…" after them);
// the log lines keep it whole. Main thread.
class UpdateChecker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(bool shown READ shown NOTIFY alertChanged)
    Q_PROPERTY(QString message READ message NOTIFY alertChanged)
    Q_PROPERTY(QString informativeText READ informativeText NOTIFY alertChanged)
    Q_PROPERTY(bool offer READ offer NOTIFY alertChanged)
public:
    static const QString skippedBuildKey;  // "updateSkippedBuild"
    static constexpr double quietTestSeconds = 30.0;
    static constexpr int feedTimeoutMs = 15'000;

    enum Choice { Download = 0, WhatsNew = 1, Later = 2 };
    Q_ENUM(Choice)

    struct Release {
        QString version;
        qint64 build = 0;
        QUrl url;
    };

    struct Services {
        Settings& settings;
        Scheduler& scheduler;
        HttpClient http;
        // The moment is quiet: the application is active, no workout runs, no modal window or sheet is open.
        std::function<bool()> quiet;
        OpenUrl openUrl;
    };
    struct Build {
        QString site;  // the product site: its "downloads/latest.json" is the feed
        QString version;
        qint64 build = 0;
    };

    UpdateChecker(Services services, Build build, QObject* parent = nullptr);

    bool shown() const { return !alerts_.empty(); }
    QString message() const { return shown() ? alerts_.front().alert.message : QString(); }
    QString informativeText() const { return shown() ? alerts_.front().alert.informativeText : QString(); }
    bool offer() const { return shown() && alerts_.front().alert.offer; }
    bool waiting() const { return waiting_; }

    QUrl feedUrl() const;
    void checkAtLaunch();
    void checkNow();
    // The shown alert's answer: for an offer the key pressed and the box's tick, else any.
    Q_INVOKABLE void answer(int choice, bool dontRemind = false);

    // The feed's body as a release, or why it is not one.
    static Result<Release, QString> readRelease(const QByteArray& body);

signals:
    void alertChanged();

private:
    void check(bool manual);
    void fetched(bool manual, Result<Release, QString> outcome);
    void offerWhenQuiet(const Release& release);
    void show(SupportAlert alert, std::optional<Release> release = std::nullopt);
    QString domain() const;

    Services services_;
    Build build_;
    // The alert showing first, then those waiting for it to be answered.
    struct Pending {
        SupportAlert alert;
        std::optional<Release> release;  // the release an offer is about
    };
    std::deque<Pending> alerts_;
    bool waiting_ = false;
    ScheduledTask quietTest_;
};
