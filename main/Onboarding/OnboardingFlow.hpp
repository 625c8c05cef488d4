#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Settings;

// The first-run setup sheet's state: the five steps (welcome, safety, devices, account and Strava, units with
// the usage-sharing consent), the safety acknowledgement that alone is compulsory, the footer's keys and the
// usage report made when the sheet goes away. The sheet shows while the stored "onboardingVersion" is below
// `version`; each presentation starts afresh on the welcome step. Main thread.
class OnboardingFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QStringList stepLabels READ stepLabels CONSTANT)
    Q_PROPERTY(bool safetyAccepted READ safetyAccepted WRITE setSafetyAccepted NOTIFY changed)
    // The footer's forward key: its title and glyph, whether it carries the lime tint, whether it is dimmed.
    Q_PROPERTY(QString forwardTitle READ forwardTitle NOTIFY changed)
    Q_PROPERTY(QString forwardGlyph READ forwardGlyph NOTIFY changed)
    Q_PROPERTY(bool forwardTinted READ forwardTinted NOTIFY changed)
    Q_PROPERTY(bool forwardDimmed READ forwardDimmed NOTIFY changed)
    // Kilometres (true) or miles: the distance panel's unit ("distanceUnitKm").
    Q_PROPERTY(bool distanceKm READ distanceKm WRITE setDistanceKm NOTIFY settingsChanged)
    // The stored usage-sharing consent; setting it asks the usage service, which stores it.
    Q_PROPERTY(bool shareUsage READ shareUsage WRITE setShareUsage NOTIFY settingsChanged)
    // The Strava row's detail while connected: the athlete's name, else "connected".
    Q_PROPERTY(QString stravaDetail READ stravaDetail NOTIFY changed)
public:
    enum Step { Welcome = 0, Safety, Devices, Account, Units };
    Q_ENUM(Step)

    static constexpr int version = 1;
    inline static const QString completedKey = QStringLiteral("onboardingVersion");

    struct Hooks {
        Settings& settings;
        // The sensor store is connecting to or connected to a device.
        std::function<bool()> devicesConnected;
        std::function<bool()> stravaConnected;
        // The connected Strava athlete's name, empty when unknown.
        std::function<QString()> athleteName;
        std::function<void(bool on)> setUsageSharing;
        // The usage report: the step showing (lower case) and whether the setup was completed.
        std::function<void(const QString& furthest, bool finished)> report;
        std::function<void(const QUrl&)> openUrl;
        QString site;  // the product site, whose "terms/" and "privacy/" pages the safety step links
    };

    explicit OnboardingFlow(Hooks hooks, QObject* parent = nullptr);

    int step() const { return step_; }
    static QStringList stepLabels();
    bool safetyAccepted() const { return safetyAccepted_; }
    void setSafetyAccepted(bool accepted);
    bool stepDone() const;
    QString forwardTitle() const;
    QString forwardGlyph() const;
    bool forwardTinted() const;
    bool forwardDimmed() const { return step_ == Safety && !safetyAccepted_; }
    bool distanceKm() const;
    void setDistanceKm(bool km);
    bool shareUsage() const;
    void setShareUsage(bool on);
    bool finished() const { return finished_; }
    QString stravaDetail() const;

    // The sheet is presented: the welcome step, the acknowledgement unticked, not finished.
    void present();
    // The sheet went away (completed, or the application quits with it open): the usage report.
    void disappeared();
    // A device connection or the Strava link changed: the footer may read differently.
    void refresh() { emit changed(); }

    Q_INVOKABLE void back();
    // The footer's forward key: "Get started", "I understand", "Next"/"Skip for now" or "Start training".
    Q_INVOKABLE void forward();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();

signals:
    void changed();
    void settingsChanged();

private:
    void advance();
    void acknowledge();
    void complete();

    Hooks hooks_;
    int step_ = Welcome;
    bool safetyAccepted_ = false;
    bool finished_ = false;
};
