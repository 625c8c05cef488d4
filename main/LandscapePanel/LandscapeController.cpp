/*
 * Drives the landscape page by building its address from a seed and sending it script calls
 * through the evaluate signal. follow() picks the first scene and starts the timer that passes
 * sensor snapshots to update(), which works out distance and movement kind. Nothing is sent until
 * loadFinished() marks the page ready, and restart() withdraws that mark. Results come back
 * through answered(), which tells update calls from frame statistics by the answer code. During a
 * workout the distance comes from the snapshot; otherwise the travel model supplies it, on top of
 * an offset left by the last workout.
 */
#include "LandscapePanel/LandscapeController.hpp"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QUrlQuery>

#include "LandscapePanel/LandscapeUsage.hpp"
#include "SensorStore/SensorStore.hpp"
#include "Support/AppLog.hpp"
#include "Support/Clock.hpp"
#include "Support/Settings.hpp"
#include "Support/DistanceUnit.hpp"
#include "landscape/landscape_travel.hpp"
#include "landscape/scene_bridge.hpp"

namespace {

const char* const kTarget = "landscape";

// The bridge script as UTF-8 text; nothing when it is missing or not UTF-8.
std::optional<QString> readBridge(const QString& resources) {
    QFile file(QDir(resources).filePath(QStringLiteral("landscape-bridge.js")));
    if (resources.isEmpty() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Stateless decoding counts a sequence cut off at the end of the file as an error. hasError()
    // has to be asked after the conversion to QString, which does the decoding.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(file.readAll());
    if (utf8.hasError()) return std::nullopt;
    return text;
}

// No mode, and any mode other than running or biking, gives "none". Outside a workout update()
// replaces that answer for a missing mode and for MockSwim.
const char* modeName(const std::optional<recording::WorkoutMode>& mode) {
    if (mode == recording::WorkoutMode::Running) return "run";
    if (mode == recording::WorkoutMode::Biking) return "ride";
    return "none";
}

// The update call, run so that an exception in the page comes back as its message (an empty text: no error).
QString guarded(const std::string& call) {
    // An empty text means success, so an exception whose own text is empty is reported as 'Error'
    // instead.
    return QStringLiteral("(function () { try { %1; return ''; } catch (e) { return String(e) || 'Error'; } })()")
        .arg(QString::fromStdString(call));
}

}  // namespace

LandscapeController::LandscapeController(const Clock& clock, Scheduler& scheduler, LandscapeUsage* usage,
                                         QString resources, QObject* parent)
    : QObject(parent),
      clock_(clock),
      scheduler_(scheduler),
      usage_(usage),
      resources_(std::move(resources)),
      travel_(landscape::LandscapeTravel::create()) {
    if (const auto bridge = readBridge(resources_)) bridgeScript_ = *bridge;
    else appError(kTarget, QStringLiteral("landscape-bridge.js missing from the app bundle"));
    // Runs from construction on; reportFrames() itself checks at each tick whether there is a page
    // and permission to ask.
    frameTimer_ = scheduler_.every(frameStatsSeconds, [this] { reportFrames(); });
}

LandscapeController::~LandscapeController() = default;

void LandscapeController::restart(const QString& seed) {
    if (currentSeed_ == seed) return;
    currentSeed_ = seed;
    // Holds updates back until the new page reports that it has loaded; the distance state below
    // starts again from zero for the new scene.
    ready_ = false;
    travel_->reset();
    travelOffset_ = 0.0;
    workoutMeters_.reset();
    if (resources_.isEmpty() || !QDir(resources_).exists()) {
        appError(kTarget, QStringLiteral("No landscape resources in the app bundle"));
        return;
    }
    const QString page = QDir(resources_).filePath(QStringLiteral("index.html"));
    // A resource path such as ":/landscape/index.html" becomes "qrc:/landscape/index.html"; any
    // other path becomes a local file URL.
    QUrl url = page.startsWith(u':') ? QUrl(QStringLiteral("qrc") + page) : QUrl::fromLocalFile(page);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("seed"), seed);
    url.setQuery(query);
    if (!url.isValid()) {
        appError(kTarget, QStringLiteral("Could not build the scene URL"));
        return;
    }
    sceneUrl_ = url;
    emit sceneUrlChanged();
    appInfo(kTarget, QStringLiteral("New scene, seed ") + seed);
}

void LandscapeController::update(const SensorSnapshot& snapshot, bool km) {
    const double now = clock_.monotonicSeconds();
    if (snapshot.workoutActive) {
        // Remembered at each update, because the distance is needed once the workout is over. A
        // set value also tells the first update after the workout that one has just ended.
        workoutMeters_ = snapshot.workoutLandscapeMeters;
        send(snapshot.workoutLandscapeMeters, modeName(snapshot.workoutMode), km);
        return;
    }
    if (workoutMeters_) {
        // The workout just ended: the scene goes on from where it left it.
        travel_->reset();
        // If the workout stopped at 1200 m and the reset travel model then reports 5 m, 1205 m is
        // sent, so the scene does not jump back.
        travelOffset_ = *workoutMeters_;
        workoutMeters_.reset();
    }
    landscape::TravelInput input;
    input.now = now;
    // Only readings that are present are filled in, so the model can tell a missing reading from a
    // zero.
    if (snapshot.hasDistance) input.distance_meters = snapshot.distanceMeters;
    if (snapshot.hasPace) input.speed_mps = snapshot.speedMps;
    if (snapshot.hasPower) input.power_watts = snapshot.powerWatts;
    const double meters = travel_->update(input).meters + travelOffset_;
    const char* mode = modeName(snapshot.workoutMode);
    // With no usable mode the sensors decide, and distance wins over power: a snapshot with both
    // reads as "run".
    if (!snapshot.workoutMode || *snapshot.workoutMode == recording::WorkoutMode::MockSwim)
        mode = snapshot.hasDistance ? "run" : snapshot.hasPower ? "ride" : "none";
    send(meters, mode, km);
}

void LandscapeController::send(double meters, const char* mode, bool km) {
    // A dropped update loses no ground, since each call carries the whole distance and not a step.
    // The travel model keeps advancing while the page loads.
    if (!ready_) return;
    emit evaluate(guarded(landscape::update_call(meters, mode, km)), UpdateAnswer);
}

void LandscapeController::reportFrames() {
    if (!ready_ || usage_ == nullptr || !usage_->usageSharing()) return;
    emit evaluate(QString::fromLatin1(landscape::FRAME_STATS_CALL.data(), landscape::FRAME_STATS_CALL.size()),
                  FrameStatsAnswer);
}

void LandscapeController::answered(int answer, const QVariant& result) {
    if (answer == FrameStatsAnswer) {
        // Statistics that are not a text, or that do not parse, are dropped without a log entry.
        if (result.typeId() != QMetaType::QString || usage_ == nullptr) return;
        if (const auto stats = landscape::parse_frame_stats(result.toString().toStdString()))
            usage_->landscapeMinute((*stats)[0], (*stats)[1], (*stats)[2]);
        return;
    }
    // Only an empty text counts as success; a result of another type means the guarded call did
    // not run to its end.
    const bool ok = result.typeId() == QMetaType::QString && result.toString().isEmpty();
    if (ok || reportedBridgeError_) return;
    // Updates go out twice a second, so only the first failure after each page load is logged.
    reportedBridgeError_ = true;
    const QString description = result.typeId() == QMetaType::QString ? result.toString()
                                                                       : QStringLiteral("the page did not run the call");
    appError(kTarget, QStringLiteral("Bridge call failed: ") + description);
}

void LandscapeController::loadFinished() {
    ready_ = true;
    reportedBridgeError_ = false;
    appInfo(kTarget, QStringLiteral("Scene loaded"));
}

void LandscapeController::loadFailed(const QString& description) {
    appWarn(kTarget, QStringLiteral("Scene failed to load: ") + description);
}

QString LandscapeController::seed(const std::optional<QDateTime>& workoutStartedAt, const QDateTime& now) {
    const QDateTime at = workoutStartedAt.value_or(now);
    // Whole seconds toward zero, also before 1970.
    const qint64 ms = at.toMSecsSinceEpoch();
    // Integer division drops the fraction: 1999 ms gives "1" and -1500 ms gives "-1".
    return QString::number(ms / 1000);
}

void LandscapeController::follow(const SensorStore* sensors, const Settings& settings) {
    // Static, because the lambda returns a reference to it and the timer goes on using that after
    // this method returns.
    static const SensorSnapshot still;
    auto snapshot = [sensors]() -> const SensorSnapshot& { return sensors ? sensors->snapshot() : still; };
    seenStart_ = snapshot().workoutStartedAt;
    restart(seed(seenStart_, clock_.wallNow()));
    if (sensors) {
        connect(sensors, &SensorStore::snapshotChanged, this, [this, snapshot] {
            const std::optional<QDateTime>& started = snapshot().workoutStartedAt;
            if (started == seenStart_) return;
            // The end of a workout is recorded but starts no new scene, so the scenery runs on.
            // Recording it also lets the next start be seen as a change.
            seenStart_ = started;
            if (started) restart(seed(started, clock_.wallNow()));
        });
    }
    // The settings and the sensor store are held by reference and pointer, so both must outlive
    // this timer. The unit is read at each tick, so a changed setting shows with the next update.
    updateTimer_ = scheduler_.every(updateSeconds, [this, snapshot, &settings] {
        update(snapshot(), settings.value(distanceUnitKmKey));
    });
}
