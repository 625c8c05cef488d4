#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "Support/Scheduler.hpp"

class Clock;
class LandscapeUsage;
class SensorStore;
class Settings;
struct SensorSnapshot;
namespace landscape {
class LandscapeTravel;
}

// Everything between the application and the landscape scene's page: the page's address with its seed, the
// bridge script the view injects, and twice a second how far into the scenery the rider is and how they
// move, sent as an update call once the page has loaded. Once a minute, while usage sharing is on, it asks the
// page for its frame statistics. The view runs the scripts it is asked to and reports the page's events and
// answers back. Logs under "landscape". Main thread only.
class LandscapeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made for the landscape panel by the main window")
    // qrc:/landscape/index.html?seed=…; empty until a scene was asked for.
    Q_PROPERTY(QUrl sceneUrl READ sceneUrl NOTIFY sceneUrlChanged)
    // The bridge script's text, injected at document end in the main frame; empty when it is missing.
    Q_PROPERTY(QString bridgeScript READ bridgeScript CONSTANT)
public:
    static constexpr double updateSeconds = 0.5;
    static constexpr double frameStatsSeconds = 60.0;
    // Which answer a script's result is.
    enum Answer { UpdateAnswer, FrameStatsAnswer };
    Q_ENUM(Answer)

    // `resources` is the folder of the scene's files (the application's ":/landscape").
    LandscapeController(const Clock& clock, Scheduler& scheduler, LandscapeUsage* usage,
                        QString resources = QStringLiteral(":/landscape"), QObject* parent = nullptr);
    ~LandscapeController() override;

    QUrl sceneUrl() const { return sceneUrl_; }
    QString bridgeScript() const { return bridgeScript_; }
    bool ready() const { return ready_; }
    const std::optional<QString>& currentSeed() const { return currentSeed_; }

    // Shows the scene for `seed`; the seed shown already changes nothing.
    void restart(const QString& seed);
    // Works out the distance into the scenery and the kind of movement and sends them to a loaded page.
    void update(const SensorSnapshot& snapshot, bool km);
    // Asks a loaded page for its frame statistics while usage sharing is on (the minute timer does this).
    void reportFrames();

    // The scene seed: the workout's start, or `now` outside a workout, in whole seconds since 1970.
    static QString seed(const std::optional<QDateTime>& workoutStartedAt, const QDateTime& now);
    // The panel's side: the scene for the current workout (or now) at once and for every workout that
    // starts, and an update every half second from the sensor store (none: no readings), in the unit of
    // "distanceUnitKm".
    void follow(const SensorStore* sensors, const Settings& settings);

    // The view's reports.
    Q_INVOKABLE void loadFinished();
    Q_INVOKABLE void loadFailed(const QString& description);
    Q_INVOKABLE void answered(int answer, const QVariant& result);

signals:
    void sceneUrlChanged();
    // The view evaluates `script` in the page and hands its result back through `answered` with `answer`.
    void evaluate(const QString& script, int answer);

private:
    void send(double meters, const char* mode, bool km);

    const Clock& clock_;
    Scheduler& scheduler_;
    LandscapeUsage* usage_;
    const QString resources_;
    QString bridgeScript_;
    QUrl sceneUrl_;
    bool ready_ = false;
    bool reportedBridgeError_ = false;
    std::shared_ptr<landscape::LandscapeTravel> travel_;
    double travelOffset_ = 0.0;
    std::optional<double> workoutMeters_;
    std::optional<QString> currentSeed_;
    std::optional<QDateTime> seenStart_;
    ScheduledTask frameTimer_;
    ScheduledTask updateTimer_;
};
