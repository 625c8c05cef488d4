#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class SensorStore;
class Settings;
class WindowServices;

// The seven entries of the window's Help menu, in order: "Setup & Safety…", "Check for Updates…", "What's
// New", "Share Usage Data" (a toggle showing the stored consent), "Equipment Reports…", "Send Feedback…" and
// "Email Support…".
class HelpMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(bool shareUsage READ shareUsage WRITE setShareUsage NOTIFY shareUsageChanged)
public:
    using OpenUrl = std::function<void(const QUrl&)>;

    HelpMenu(Settings& settings, WindowServices& services, OpenUrl openUrl, QObject* parent = nullptr);

    // The sensor store whose connected devices "Send Feedback…" names (it outlives the menu); without one the
    // mail names none.
    void setSensors(SensorStore* sensors) { sensors_ = sensors; }

    bool shareUsage() const;
    void setShareUsage(bool on);

    Q_INVOKABLE void reopenSetup();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void whatsNew();
    Q_INVOKABLE void equipmentReports();
    Q_INVOKABLE void sendFeedback();
    Q_INVOKABLE void emailSupport();

signals:
    void shareUsageChanged();

private:
    Settings& settings_;
    WindowServices& services_;
    OpenUrl openUrl_;
    SensorStore* sensors_ = nullptr;
};
